#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "main/installed_launcher.hpp"
#include "main/launcher_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kWindowTitle = "Torvish Launcher";

struct ToolRun {
  bool success = false;
  std::string output;
};

ToolRun run_tool(const fs::path& program, std::vector<std::string> arguments) {
  test_support::TempDir dir;
  auto output = platform::OpenFile::create_or_truncate(dir / "output");
  if (!output) return {};
  auto child = platform::ChildProcess::start({.program = program,
                                              .arguments = std::move(arguments),
                                              .working_folder = dir.path(),
                                              .output = &*output});
  if (!child) return {};
  auto status = child->wait();
  return {status && status->success(), test_support::read_file(dir / "output")};
}

ToolRun window_tool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TORVISH_X11_WINDOW);
  return run_tool("/usr/bin/python3", std::move(arguments));
}

bool page_is_served(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (auto reply = client.Get("/launcher"); reply && reply->status == 200) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// The page has painted once the screen holds more than a handful of colours.
bool screenshot_of_painted_page(const fs::path& file) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    if (run_tool("/usr/bin/import", {"-window", "root", file.string()}).success) {
      const ToolRun colours = run_tool("/usr/bin/identify", {"-format", "%k", file.string()});
      if (colours.success && std::stoi("0" + colours.output) > 64) return true;
    }
    std::this_thread::sleep_for(500ms);
  }
  return false;
}

// The launcher's exit status once it has ended by itself; one that is still
// running a minute later is ended, and the test fails.
std::optional<platform::ExitStatus> wait_for_exit(platform::ChildProcess& launcher) {
  for (int attempt = 0; attempt < 600; ++attempt) {
    auto ended = launcher.try_wait();
    if (!ended) return std::nullopt;
    if (*ended) return **ended;
    std::this_thread::sleep_for(100ms);
  }
  (void)launcher.kill();
  (void)launcher.wait();
  return std::nullopt;
}

// The real launcher in a home of its own, its window open on the page.
class LauncherSmoke : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page_is_served(port_)) << home_.output();
    ASSERT_TRUE(window_tool({"wait-visible", kWindowTitle}).success) << home_.output();
    const fs::path screenshots = TORVISH_SCREENSHOT_DIR;
    fs::create_directories(screenshots);
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_TRUE(screenshot_of_painted_page(screenshots / (std::string(test->name()) + ".png")));
  }

  void expect_exit_code_zero() {
    const auto status = wait_for_exit(launcher_);
    ASSERT_TRUE(status) << "the launcher did not end\n" << home_.output();
    EXPECT_EQ(status->exit_code, 0) << status->describe() << "\n" << home_.output();
  }

  const int port_ = main_test::free_local_port();
  main_test::LauncherHome home_{port_, /*display=*/true};
  platform::ChildProcess launcher_ = home_.start(main_test::test_build_program(), {});
};

TEST_F(LauncherSmoke, OpensCentredAndClosesLikeAUserWouldWithExitCodeZero) {
  // The virtual screen is 1920 × 1080 without a taskbar: the full-size window
  // sits in its middle.
  EXPECT_EQ(window_tool({"geometry", kWindowTitle}).output, "360 152 1200 775\n");
  EXPECT_TRUE(fs::is_directory(home_.data_dir() / "webview"));
  ASSERT_TRUE(window_tool({"close", kWindowTitle}).success);
  expect_exit_code_zero();
}

// The page's own close button sends "close" over the page channel with the
// run's token, from the launcher page's address.
TEST_F(LauncherSmoke, ThePagesCloseButtonClosesTheLauncher) {
  ASSERT_TRUE(window_tool({"click", kWindowTitle, "-37", "26"}).success);
  expect_exit_code_zero();
}

// The web view's folder cannot be made: the start-up names the library the
// window needs, the folder and the system's reason.
TEST(LauncherStart, AWebViewFolderThatCannotBeMadeIsNamedInTheReport) {
  main_test::LauncherHome home(main_test::free_local_port(), /*display=*/true);
  test_support::write_file(home.data_dir() / "webview", "a file where the folder belongs");
  const auto run = home.run(main_test::test_build_program(), {});
  EXPECT_EQ(run.status.exit_code, 1) << run.status.describe();
  const std::string report = "Для интерфейса требуется WebKitGTK 4.1 (libwebkit2gtk-4.1).: "
                             "Не удалось создать папку веб-интерфейса " +
                             (home.data_dir() / "webview").string() + ": Not a directory";
  EXPECT_EQ(run.output, report + "\n");
  EXPECT_EQ(run.message_boxes, "Torvish Launcher\n" + report + "\n");
}

fs::perms mode_of(const fs::path& folder) { return fs::status(folder).permissions() & fs::perms::mask; }

// The launcher signed in on its page, as a player would: the desktop token
// (the page address's fragment) reaches no file of the data folder, and the
// data folder and the web view's folder are the user's alone.
TEST(LauncherAtRest, SignedInItKeepsTheDesktopTokenOffTheDisk) {
  test_support::FakeSite site;
  site.add_account("Steve_07", "steve@example.com", "secret-123");
  const int port = main_test::free_local_port();
  main_test::LauncherHome home(port, /*display=*/true);
  home.use_site(site);
  home.set_page_script(main_test::page_driver("Steve_07", "secret-123", {"home"}, 0));
  platform::ChildProcess launcher = home.start(main_test::test_build_program(), {});

  const auto token = main_test::wait_for_step(site, "token:", 120);
  ASSERT_TRUE(token) << "the page did not sign in\n" << home.output();
  ASSERT_EQ(token->size(), 6 + 64u);
  ASSERT_EQ(site.requests_to("/api/login").size(), 1u);
  ASSERT_TRUE(main_test::wait_for_step(site, "done", 60)) << home.output();
  // The web view records a page's loads about five seconds after its last one.
  std::this_thread::sleep_for(8s);
  EXPECT_EQ(test_support::files_holding(home.data_dir(), token->substr(6)),
            std::vector<std::string>{});
  EXPECT_EQ(mode_of(home.data_dir()), fs::perms::owner_all);
  EXPECT_EQ(mode_of(home.data_dir() / "webview"), fs::perms::owner_all);

  ASSERT_TRUE(window_tool({"close", kWindowTitle}).success);
  const auto status = wait_for_exit(launcher);
  ASSERT_TRUE(status) << home.output();
  EXPECT_EQ(status->exit_code, 0) << home.output();
  EXPECT_EQ(test_support::files_holding(home.data_dir(), token->substr(6)),
            std::vector<std::string>{});
}

// Waits until the update thread has staged a release: the helper is the last
// file it writes, renamed into place whole, right before the hand-over.
bool release_staged(const main_test::InstalledLauncher& installed) {
  const auto full_size = fs::file_size(main_test::test_build_program());
  for (int attempt = 0; attempt < 600; ++attempt) {
    for (const auto& folder : installed.staging_folders()) {
      std::error_code error;
      if (fs::file_size(folder / "apply.exe", error) == full_size) {
        std::this_thread::sleep_for(500ms);  // the send that follows the rename
        return true;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// The window's close request hands the release the update thread staged to
// the helper, which replaces the launcher once it has ended.
TEST(LauncherSelfUpdate, ClosingTheWindowHandsTheStagedReleaseToTheHelper) {
  main_test::InstalledLauncher installed;
  const std::string release = installed.publish_recording_release();
  const int port = main_test::free_local_port();
  main_test::LauncherHome home(port, /*display=*/true);
  platform::ChildProcess launcher = home.start(installed.program(), {});
  ASSERT_TRUE(page_is_served(port)) << home.output();
  ASSERT_TRUE(window_tool({"wait-visible", kWindowTitle}).success) << home.output();
  ASSERT_TRUE(release_staged(installed)) << home.output();

  ASSERT_TRUE(window_tool({"close", kWindowTitle}).success);
  const auto status = wait_for_exit(launcher);
  ASSERT_TRUE(status) << "the launcher did not end\n" << home.output();
  EXPECT_EQ(status->exit_code, 0) << status->describe() << "\n" << home.output();

  const auto recorded = installed.recorded_arguments();
  ASSERT_TRUE(recorded) << home.output();
  EXPECT_EQ(test_support::read_file(installed.program()), release);
  EXPECT_EQ(fs::status(installed.program()).permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  const auto folders = installed.staging_folders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(*recorded, "--finish-launcher-release\n" + folders[0].native() + "\n--no-open\n");
}

// Without "--no-open" the clean-up runs beside the opening window.
TEST(LauncherSelfUpdate, TheCleanUpWithoutNoOpenRunsWhileTheWindowOpens) {
  main_test::InstalledLauncher installed;
  const fs::path folder = installed.temp_folder() / "torvish-release-Open01";
  for (const char* name : {"apply.exe", "latest.json", "launcher.exe", "ready"}) {
    test_support::write_file(folder / name, name);
  }
  const int port = main_test::free_local_port();
  main_test::LauncherHome home(port, /*display=*/true);
  platform::ChildProcess launcher = home.start(main_test::test_build_program(),
                                               {"--finish-launcher-release", folder.native()});
  ASSERT_TRUE(page_is_served(port)) << home.output();
  ASSERT_TRUE(window_tool({"wait-visible", kWindowTitle}).success) << home.output();
  for (int attempt = 0; attempt < 100 && fs::exists(folder); ++attempt) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_TRUE(window_tool({"close", kWindowTitle}).success);
  const auto status = wait_for_exit(launcher);
  ASSERT_TRUE(status) << home.output();
  EXPECT_EQ(status->exit_code, 0) << home.output();
}

}  // namespace
