#pragma once
// Runs the built launcher as a child process in a home and data folder of its
// own, and reads what it wrote and which message boxes it would have shown.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"

namespace main_test {

// The test build of the launcher (the shipped one plus its test seams).
std::filesystem::path test_build_program();
std::filesystem::path shipped_program();

class LauncherHome {
 public:
  // Points HOME and LOCALAPPDATA into a fresh folder and the test build's
  // port at `port`; with `display` false the launcher sees no display.
  explicit LauncherHome(int port, bool display = false);

  std::filesystem::path home() const { return dir_ / "home"; }
  std::filesystem::path data_dir() const { return dir_ / "local" / "CorvantisLauncher"; }
  // Title and text of every box, one line each.
  std::string message_boxes() const;

  // Points the test build's port at `port` for the runs that follow.
  void use_port(int port) const;
  // Sends the launcher's site connections to `site` (it must outlive the run).
  void use_site(const test_support::FakeSite& site) const;
  // A script the launcher runs in its page after each load.
  void set_page_script(const std::string& script) const;

  // Starts the program; what it writes to either stream goes to one file.
  platform::ChildProcess start(const std::filesystem::path& program,
                               std::vector<std::string> arguments) const;
  std::string output() const;

  struct Run {
    platform::ExitStatus status;
    std::string output;
    std::string message_boxes;
  };
  Run run(const std::filesystem::path& program, std::vector<std::string> arguments) const;

 private:
  test_support::TempDir dir_;
};

// The page driver (tests/support/launcher_page_driver.js) for this account,
// showing these views for `dwell_ms` each, then signing out when asked.
std::string page_driver(const std::string& nickname, const std::string& password,
                        const std::vector<std::string>& views, int dwell_ms,
                        bool sign_out = false);

// Every step the page driver has announced to `site`, in order, over all runs.
std::vector<std::string> announced_steps(const test_support::FakeSite& site);

// Waits up to `seconds` for the page driver to announce, to `site`, a step
// that begins with `prefix`, among the steps from the `from`th on; gives the step.
std::optional<std::string> wait_for_step(const test_support::FakeSite& site,
                                         std::string_view prefix, int seconds,
                                         std::size_t from = 0);

// A port on 127.0.0.1 that was free a moment ago.
int free_local_port();

}  // namespace main_test
