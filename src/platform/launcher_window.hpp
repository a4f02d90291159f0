#pragma once
// The launcher's frameless top-level window and the web view that fills it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"
#include "platform/desktop_host.hpp"
#include "platform/event_loop.hpp"

namespace platform {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A picture of `width` × `height` pixels, rows from the top down, four bytes
// a pixel: red, green, blue, alpha.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

struct WindowSpec {
  std::string title;
  RgbaPicture icon;
  PixelSize inner_size;    // logical pixels
  PixelSize minimum_size;  // logical pixels
  PixelPoint position;     // physical pixels
};

struct RgbaColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

// The web view opens no other window and no pop-up, whatever the page asks.
struct WebViewSpec {
  std::string start_address;
  // The web view's own profile (the page's local storage); it must exist.
  // The view keeps no disk cache and no history of the pages it showed.
  std::filesystem::path profile_folder;
  // The SQLite file in which the view keeps its cookies between runs; it
  // must exist as a file of this user's alone (the session lives in it).
  std::filesystem::path cookie_file;
  RgbaColour background;
  // Run in the top frame at the end of every load, after the page's own
  // scripts; empty for none.
  std::string page_script;
  // Asked before every load, of the page and of its frames; false refuses it.
  std::function<bool(std::string_view address)> allow_navigation;
  // Every text the page posts with window.ipc.postMessage, with the address
  // of the page that showed when it arrived.
  std::function<void(std::string_view sender_address, std::string_view text)> on_message;
};

// Fails when the picture's byte count does not match its size.
Status check_rgba_picture(const RgbaPicture& picture);

class LauncherWindow final : public DesktopHost {
 public:
  // The window stays invisible until `show`. Closing it through the system
  // posts CloseRequested to the loop and leaves the window as it is.
  static Result<std::unique_ptr<LauncherWindow>> create(const EventLoop& loop,
                                                        const WindowSpec& spec);
  ~LauncherWindow() override;
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  // Builds the web view inside the window and starts loading the start address.
  Status attach_web_view(const WebViewSpec& spec);
  // The window's outer size, frame included, in physical pixels.
  PixelSize outer_size() const;
  // Moves the window's outer top-left corner, in physical pixels.
  void move_to(PixelPoint position);
  void show();

  void hide_window() override;
  void minimize_window() override;
  bool is_window_maximized() const override;
  void maximize_window() override;
  void restore_window() override;
  void begin_window_move() override;
  void run_script(const std::string& script) override;
  Status open_path(const std::filesystem::path& path) override;
  Status open_address(const std::string& address) override;
  std::optional<std::filesystem::path> pick_folder() override;

  struct Parts;

 private:
  explicit LauncherWindow(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
