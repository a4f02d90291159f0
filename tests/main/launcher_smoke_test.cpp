#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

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

TEST(LauncherSmoke, OpensItsPageInAWindowAndClosesLikeAUserWouldWithExitCodeZero) {
  const int port = main_test::free_local_port();
  main_test::LauncherHome home(port, /*display=*/true);
  auto launcher = home.start(main_test::test_build_program(), {});

  EXPECT_TRUE(page_is_served(port)) << home.output();
  ASSERT_TRUE(
      run_tool("/usr/bin/python3", {TORVISH_X11_WINDOW, "wait-visible", kWindowTitle}).success)
      << home.output();
  // The virtual screen is 1920 × 1080 without a taskbar: the full-size window
  // sits in its middle.
  EXPECT_EQ(run_tool("/usr/bin/python3", {TORVISH_X11_WINDOW, "geometry", kWindowTitle}).output,
            "360 152 1200 775\n");
  const fs::path screenshots = TORVISH_SCREENSHOT_DIR;
  fs::create_directories(screenshots);
  EXPECT_TRUE(screenshot_of_painted_page(screenshots / "launcher.png"));
  EXPECT_TRUE(fs::is_directory(home.data_dir() / "webview"));

  ASSERT_TRUE(run_tool("/usr/bin/python3", {TORVISH_X11_WINDOW, "close", kWindowTitle}).success);
  auto status = launcher.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exit_code, 0) << status->describe() << "\n" << home.output();
}

}  // namespace
