#pragma once
// What the page commands and the close handling do to the desktop: the
// launcher window, the shell's default handlers and the folder picker.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/app_error.hpp"

namespace platform {

class DesktopHost {
 public:
  virtual ~DesktopHost() = default;

  virtual void hide_window() = 0;
  virtual void minimize_window() = 0;
  virtual bool is_window_maximized() const = 0;
  virtual void maximize_window() = 0;
  virtual void restore_window() = 0;
  // A system move of the window that follows the mouse until the left button
  // is released, as if the title bar had been pressed.
  virtual void begin_window_move() = 0;
  // Runs a script in the page; its result and errors are not reported.
  virtual void run_script(const std::string& script) = 0;

  // Hands a folder, a file or a web address to the desktop's default handler.
  virtual Status open_path(const std::filesystem::path& path) = 0;
  virtual Status open_address(const std::string& address) = 0;
  // The system's modal folder picker, without a title, start folder or owner
  // window. The chosen path as the system gave it; nothing on cancel.
  virtual std::optional<std::filesystem::path> pick_folder() = 0;
};

}  // namespace platform
