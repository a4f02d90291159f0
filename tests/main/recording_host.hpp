#pragma once
// A desktop that records what the launcher asks of it, in order, as text.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_host.hpp"

namespace main_test {

class RecordingHost final : public platform::DesktopHost {
 public:
  std::vector<std::string> calls;
  bool maximized = false;
  // What the folder picker answers; nothing is a cancel.
  std::optional<std::filesystem::path> picked_folder;
  // Makes every opening fail, as on a desktop without handlers.
  bool openings_fail = false;

  void hide_window() override { calls.push_back("hide"); }
  void minimize_window() override { calls.push_back("minimize"); }
  bool is_window_maximized() const override { return maximized; }
  void maximize_window() override {
    calls.push_back("maximize");
    maximized = true;
  }
  void restore_window() override {
    calls.push_back("restore");
    maximized = false;
  }
  void begin_window_move() override { calls.push_back("move"); }
  void run_script(const std::string& script) override { calls.push_back("script " + script); }
  Status open_path(const std::filesystem::path& path) override {
    calls.push_back("open " + path.string());
    if (openings_fail) return fail("no handler");
    return {};
  }
  Status open_address(const std::string& address) override {
    calls.push_back("open " + address);
    if (openings_fail) return fail("no handler");
    return {};
  }
  std::optional<std::filesystem::path> pick_folder() override {
    calls.push_back("pick");
    return picked_folder;
  }
};

}  // namespace main_test
