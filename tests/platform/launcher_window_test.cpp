#include "platform/launcher_window.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::PageCommand;
using platform::UiEvent;

platform::RgbaPicture icon_picture() {
  return {64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 0x80)};
}

platform::WindowSpec window_spec() {
  return {"Torvish Launcher", icon_picture(), {800, 500}, {600, 400}, {10, 20}};
}

// Ends a loop that would otherwise wait for ever when the page never talks.
class Watchdog {
 public:
  explicit Watchdog(platform::EventProxy proxy, int seconds = 60)
      : thread_([this, proxy, seconds] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
            proxy.post(PageCommand{"watchdog"});
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

TEST(CheckRgbaPicture, TheByteCountMustMatchTheSize) {
  EXPECT_TRUE(platform::check_rgba_picture(icon_picture()));
  EXPECT_FALSE(platform::check_rgba_picture({64, 64, std::vector<std::uint8_t>(16383)}));
  EXPECT_FALSE(platform::check_rgba_picture({64, 64, std::vector<std::uint8_t>(16385)}));
  EXPECT_FALSE(platform::check_rgba_picture({0, 0, {}}));
}

TEST(LauncherWindow, StaysHiddenUntilShownAndReportsItsSize) {
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  auto window = platform::LauncherWindow::create(*loop, window_spec());
  ASSERT_TRUE(window) << window.error().whole();
  EXPECT_EQ((*window)->outer_size(), (platform::PixelSize{800, 500}));
  EXPECT_FALSE((*window)->is_window_maximized());
}

TEST(LauncherWindow, ABadIconIsRefused) {
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  auto spec = window_spec();
  spec.icon.pixels.pop_back();
  EXPECT_FALSE(platform::LauncherWindow::create(*loop, spec));
}

// Serves the test page and records every path asked for.
class PageServer {
 public:
  explicit PageServer(std::string page) {
    server_.Get(".*", [this, page](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        paths_.push_back(request.path);
      }
      // As the launcher's own service answers: never to be stored.
      response.set_header("Cache-Control", "no-store");
      response.set_content(page, "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PageServer() {
    server_.stop();
    thread_.join();
  }
  std::string address(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

// The page talks through window.ipc, gets no pop-up, cannot navigate away
// against the policy, and hears scripts the host runs.
constexpr const char* kPage =
    "<script>"
    "window.ipc.postMessage('frozen:' + Object.isFrozen(window.ipc));"
    "window.ipc.postMessage('popup:' + (window.open('/popup') === null));"
    "window.ipc.postMessage(42);"
    "window.ipc.postMessage('navigate');"
    "setTimeout(() => { location.href = '/elsewhere'; }, 0);"
    "</script>";

// Gives the view a profile folder and a cookie file made as the launcher makes them.
void make_profile(platform::WebViewSpec& spec, const std::filesystem::path& folder) {
  spec.profile_folder = folder;
  spec.cookie_file = folder / "cookies.sqlite";
  ASSERT_TRUE(platform::create_owner_only_folders(spec.profile_folder));
  ASSERT_TRUE(platform::create_owner_only_file(spec.cookie_file));
}

TEST(LauncherWindow, ThePageTalksOnlyThroughItsChannelAndStaysWhereThePolicySays) {
  test_support::TempDir dir;
  PageServer server(kPage);
  const std::string page = server.address("/page");
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  auto created = platform::LauncherWindow::create(*loop, window_spec());
  ASSERT_TRUE(created) << created.error().whole();
  platform::LauncherWindow& window = **created;

  std::vector<std::string> asked;
  std::vector<std::pair<std::string, std::string>> messages;
  const platform::EventProxy proxy = loop->proxy();
  platform::WebViewSpec spec;
  spec.start_address = page;
  make_profile(spec, dir / "data" / "webview");
  spec.background = {14, 14, 19, 255};
  spec.allow_navigation = [&, proxy](std::string_view address) {
    asked.emplace_back(address);
    if (address != page) proxy.post(PageCommand{"refused"});
    return address == page;
  };
  spec.on_message = [&, proxy](std::string_view sender, std::string_view text) {
    messages.emplace_back(sender, text);
    proxy.post(PageCommand{std::string(text)});
  };
  ASSERT_TRUE(window.attach_web_view(spec));
  window.show();

  Watchdog watchdog(proxy);
  bool heard_host = false;
  bool refused = false;
  const int code = loop->run([&](const UiEvent& event) -> std::optional<int> {
    const auto* command = std::get_if<PageCommand>(&event);
    if (command == nullptr) return std::nullopt;
    if (command->text == "navigate") window.run_script("window.ipc.postMessage('from-host')");
    heard_host = heard_host || command->text == "from-host";
    refused = refused || command->text == "refused";
    if (heard_host && refused) return 0;
    if (command->text == "watchdog") return 1;
    return std::nullopt;
  });

  ASSERT_EQ(code, 0) << "the page did not answer: " << testing::PrintToString(asked)
                     << testing::PrintToString(messages);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {page, "frozen:true"}, {page, "popup:true"}, {page, "42"},
      {page, "navigate"},    {page, "from-host"},
  };
  EXPECT_EQ(messages, expected);
  const std::vector<std::string> expected_asked = {page, server.address("/elsewhere")};
  EXPECT_EQ(asked, expected_asked);
  EXPECT_EQ(server.paths(), std::vector<std::string>{"/page"});
}

// The page loads a picture, keeps a value in its local storage and says when
// it has loaded.
constexpr const char* kStoragePage =
    "<img src='/picture' alt=''>"
    "<script>"
    "localStorage.setItem('kept', 'selected-map-value');"
    "window.addEventListener('load', () => window.ipc.postMessage('loaded'));"
    "</script>";

// The page's address carries a secret in its fragment, as the launcher's
// does: nothing the web view writes into its profile holds it, and the
// page's local storage is still kept there.
TEST(LauncherWindow, TheProfileKeepsTheLocalStorageButNoTraceOfThePageAddress) {
  test_support::TempDir dir;
  PageServer server(kStoragePage);
  const std::string secret(64, 'e');
  const std::filesystem::path profile = dir / "data" / "webview";
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  auto created = platform::LauncherWindow::create(*loop, window_spec());
  ASSERT_TRUE(created) << created.error().whole();
  platform::LauncherWindow& window = **created;
  const platform::EventProxy proxy = loop->proxy();
  platform::WebViewSpec spec;
  spec.start_address = server.address("/page#" + secret);
  make_profile(spec, profile);
  spec.allow_navigation = [](std::string_view) { return true; };
  spec.on_message = [proxy](std::string_view, std::string_view text) {
    proxy.post(PageCommand{std::string(text)});
  };
  ASSERT_TRUE(window.attach_web_view(spec));
  window.show();

  // The local storage reaches the disk a moment after the page set it, and the
  // web view records a page's loads about five seconds after the last one; a
  // small script asks again until both have had their time.
  const auto stored = [&] { return !test_support::files_holding(profile, "selected-map-value").empty(); };
  std::optional<std::chrono::steady_clock::time_point> loaded;
  Watchdog watchdog(proxy);
  const int code = loop->run([&](const UiEvent& event) -> std::optional<int> {
    const auto* command = std::get_if<PageCommand>(&event);
    if (command == nullptr) return std::nullopt;
    if (command->text == "watchdog") return 1;
    if (command->text == "loaded") loaded = std::chrono::steady_clock::now();
    if (loaded && std::chrono::steady_clock::now() - *loaded > std::chrono::seconds(8) &&
        stored()) {
      return 0;
    }
    window.run_script("setTimeout(() => window.ipc.postMessage('again'), 200)");
    return std::nullopt;
  });
  ASSERT_EQ(code, 0) << "the local storage never reached the profile";

  EXPECT_EQ(test_support::files_holding(profile, secret), std::vector<std::string>{});
  // The web view's own folders inside keep the modes it gives them, behind
  // a profile that only its user can enter.
  EXPECT_EQ(std::filesystem::status(profile).permissions() & std::filesystem::perms::mask,
            std::filesystem::perms::owner_all);
}

// A profile folder that is missing or a file, or a cookie file that is
// missing or a folder, fails the web view.
TEST(LauncherWindow, AnUnusableProfileFolderOrCookieFileFailsTheWebView) {
  test_support::TempDir dir;
  test_support::write_file(dir / "data", "a file, not a folder");
  std::filesystem::create_directories(dir / "profile" / "folder.sqlite");
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  auto window = platform::LauncherWindow::create(*loop, window_spec());
  ASSERT_TRUE(window) << window.error().whole();
  struct Case {
    const char* what;
    std::filesystem::path profile;
    std::filesystem::path cookies;
  };
  const Case cases[] = {
      {"a file as the profile", dir / "data" / "webview", dir / "data" / "webview" / "c.sqlite"},
      {"no cookie file", dir / "profile", dir / "profile" / "missing.sqlite"},
      {"a folder as the cookie file", dir / "profile", dir / "profile" / "folder.sqlite"},
  };
  for (const auto& c : cases) {
    platform::WebViewSpec spec;
    spec.start_address = "about:blank";
    spec.profile_folder = c.profile;
    spec.cookie_file = c.cookies;
    spec.allow_navigation = [](std::string_view) { return true; };
    spec.on_message = [](std::string_view, std::string_view) {};
    EXPECT_FALSE((*window)->attach_web_view(spec)) << c.what;
  }
}

}  // namespace
