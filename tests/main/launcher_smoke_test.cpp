#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// The web view's folder or its cookie file cannot be made: the start-up names
// the library the window needs, the path and the system's reason.
TEST(LauncherStart, AWebViewFolderOrCookieFileThatCannotBeMadeIsNamedInTheReport) {
  struct Case {
    const char* what;
    fs::path in_the_way;  // relative to the data folder
    bool a_folder;        // else a file
    std::string report;   // after the library's text, with <path> for the path
  };
  const Case cases[] = {
      {"a file where the folder belongs", "webview", false,
       "Не удалось создать папку веб-интерфейса <path>: Not a directory"},
      {"a folder where the cookie file belongs", "webview/cookies.sqlite", true,
       "Не удалось создать файл cookie веб-интерфейса <path>: Is a directory"},
  };
  for (const auto& c : cases) {
    main_test::LauncherHome home(main_test::free_local_port(), /*display=*/true);
    const fs::path path = home.data_dir() / c.in_the_way;
    if (c.a_folder) {
      fs::create_directories(path);
    } else {
      test_support::write_file(path, "in the way");
    }
    const auto run = home.run(main_test::test_build_program(), {});
    EXPECT_EQ(run.status.exit_code, 1) << c.what << ": " << run.status.describe();
    std::string report = "Для интерфейса требуется WebKitGTK 4.1 (libwebkit2gtk-4.1).: " + c.report;
    report.replace(report.find("<path>"), 6, path.string());
    EXPECT_EQ(run.output, report + "\n") << c.what;
    EXPECT_EQ(run.message_boxes, "Torvish Launcher\n" + report + "\n") << c.what;
  }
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

// The session token in a request's Cookie header; empty when it has none.
std::string session_token_of(const test_support::RecordedRequest& request) {
  constexpr std::string_view name = "cv_session=";
  const std::string cookie = request.header("Cookie").value_or("");
  return cookie.starts_with(name) ? cookie.substr(name.size()) : "";
}

// One run of the launcher in `home`, its page driven to the end and then its
// window closed as a user would; gives the steps the page announced in it and
// the session tokens of the site's requests to `path` made during it.
struct DrivenRun {
  std::vector<std::string> steps;
  std::vector<std::string> sessions;
};

DrivenRun run_driven(const main_test::LauncherHome& home, const test_support::FakeSite& site,
                     bool sign_out, std::string_view path) {
  const std::size_t steps_before = main_test::announced_steps(site).size();
  const std::size_t requests_before = site.requests_to(path).size();
  home.set_page_script(main_test::page_driver("Steve_07", "secret-123", {"home"}, 0, sign_out));
  platform::ChildProcess launcher = home.start(main_test::test_build_program(), {});
  const bool done = main_test::wait_for_step(site, "done", 120, steps_before).has_value();
  EXPECT_TRUE(done) << "the page did not finish\n" << home.output();
  EXPECT_TRUE(window_tool({"close", kWindowTitle}).success);
  const auto status = wait_for_exit(launcher);
  EXPECT_TRUE(status && status->exit_code == 0) << home.output();
  const auto steps = main_test::announced_steps(site);
  const auto requests = site.requests_to(path);
  DrivenRun run{.steps = {steps.begin() + static_cast<std::ptrdiff_t>(steps_before), steps.end()},
                .sessions = {}};
  for (std::size_t i = requests_before; i < requests.size(); ++i) {
    run.sessions.push_back(session_token_of(requests[i]));
  }
  return run;
}

// The web view keeps the session cookie in its cookie file: a player who
// signed in finds the shell signed in at the next start, with the page's
// session check sent with the kept cookie; one who signed out (the cookie
// cleared with Max-Age=0) finds the gate. The file is the user's alone, and
// no file of the data folder holds a run's desktop token.
TEST(LauncherRestart, TheSessionOutlivesTheRunUntilThePlayerSignsOut) {
  test_support::FakeSite site;
  site.add_account("Steve_07", "steve@example.com", "secret-123");
  main_test::LauncherHome home(main_test::free_local_port(), /*display=*/true);
  home.use_site(site);
  const fs::path cookie_file = home.data_dir() / "webview" / "cookies.sqlite";
  std::vector<std::string> desktop_tokens;
  const auto remember_token = [&](const DrivenRun& run) {
    for (const auto& step : run.steps) {
      if (step.starts_with("token:")) desktop_tokens.push_back(step.substr(6));
    }
  };

  // The first start has no session the site could be asked about.
  const DrivenRun signed_in = run_driven(home, site, /*sign_out=*/false, "/api/session");
  remember_token(signed_in);
  ASSERT_FALSE(signed_in.steps.empty());
  EXPECT_EQ(signed_in.steps.front(), "view:sign-in");
  EXPECT_TRUE(signed_in.sessions.empty());
  EXPECT_EQ(mode_of(cookie_file), fs::perms::owner_read | fs::perms::owner_write);

  const DrivenRun restarted = run_driven(home, site, /*sign_out=*/true, "/api/session");
  remember_token(restarted);
  ASSERT_GE(restarted.steps.size(), 2u) << home.output();
  EXPECT_TRUE(restarted.steps[0].starts_with("token:")) << "the gate showed again";
  EXPECT_EQ(restarted.steps[1], "shell:Steve_07");
  EXPECT_NE(std::find(restarted.steps.begin(), restarted.steps.end(), "signed-out"),
            restarted.steps.end());
  // The page asked the site who is signed in with the kept cookie, and the
  // site's answer is the nickname the shell shows.
  ASSERT_FALSE(restarted.sessions.empty()) << "the page did not ask who is signed in";
  EXPECT_EQ(restarted.sessions.front().size(), 64u);

  const DrivenRun signed_out = run_driven(home, site, /*sign_out=*/false, "/api/session");
  remember_token(signed_out);
  ASSERT_FALSE(signed_out.steps.empty());
  EXPECT_EQ(signed_out.steps.front(), "view:sign-in");
  EXPECT_TRUE(signed_out.sessions.empty()) << "the cleared cookie was sent again";

  EXPECT_EQ(mode_of(cookie_file), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(desktop_tokens.size(), 3u);
  for (const auto& token : desktop_tokens) {
    EXPECT_EQ(test_support::files_holding(home.data_dir(), token), std::vector<std::string>{});
  }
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
