#include "main/launcher_program.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/version.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using main_test::LauncherHome;

struct ModeCase {
  std::vector<std::string> arguments;
  int exit_code;
  std::string output;
};

// Modes that never reach the normal start-up: they touch no data folder and
// show no box, whatever their result.
TEST(LauncherProgram, ModesEndWithTheirResultWithoutStartingTheLauncher) {
  const std::vector<ModeCase> cases = {
      {{"--version", "extra"}, 0, std::string(platform::kLauncherVersion) + "\n"},
      {{"--serve"}, 1, "Тестовый HTTP-режим доступен в отладочной сборке.\n"},
      {{"--apply-launcher-release"}, 1, "Не указан процесс лаунчера.\n"},
      {{"--apply-launcher-release", "12a"}, 1, "invalid digit found in string\n"},
      {{"--apply-launcher-release", "4294967296"}, 1, "number too large to fit in target type\n"},
      // The build folder holds no staging folder: nothing else is looked at.
      {{"--apply-launcher-release", "77", "Desktop"}, 1, "invalid launcher update directory\n"},
      {{"--finish-launcher-release", "/nonexistent/torvish-release-x", "--no-open"}, 0, ""},
  };
  for (const auto& c : cases) {
    LauncherHome home(main_test::free_local_port());
    const auto run = home.run(main_test::test_build_program(), c.arguments);
    const std::string label = testing::PrintToString(c.arguments);
    EXPECT_EQ(run.status.exit_code, c.exit_code) << label << ": " << run.status.describe();
    EXPECT_EQ(run.output, c.output) << label;
    EXPECT_EQ(run.message_boxes, "") << label;
    EXPECT_FALSE(fs::exists(home.data_dir())) << label;
  }
}

TEST(LauncherProgram, TheShippedLauncherTellsItsVersion) {
  LauncherHome home(main_test::free_local_port());
  const auto run = home.run(main_test::shipped_program(), {"--version"});
  EXPECT_EQ(run.status.exit_code, 0);
  EXPECT_EQ(run.output, std::string(platform::kLauncherVersion) + "\n");
  EXPECT_FALSE(fs::exists(home.data_dir()));
}

// Output into a pipe whose reader has gone fails the write; the launcher still
// ends with its own exit code instead of dying of SIGPIPE.
TEST(LauncherProgram, OutputIntoAPipeWithoutReaderDoesNotKillTheLauncher) {
  LauncherHome home(main_test::free_local_port());
  const auto run = home.run("/bin/sh", {"-c",
                                        "mkfifo pipe && exec 3<>pipe 4>pipe 3<&- && "
                                        "\"$0\" --version >&4; echo \"exit $?\"",
                                        main_test::shipped_program().string()});
  EXPECT_EQ(run.output, "exit 0\n");
}

struct TakenPortCase {
  std::vector<std::string> arguments;
  bool box;
};

// Every run that reaches the normal start-up binds the local port; a second
// launcher finds it taken and says so, in a box unless a mode flag is given.
TEST(LauncherProgram, ATakenPortEndsTheStartUpWithTheReport) {
  const std::vector<TakenPortCase> cases = {
      {{}, true},
      {{"foo"}, true},
      {{"--Version"}, true},
      {{"--version=1"}, true},
      {{"--finish-launcher-release"}, true},
      {{"--finish-launcher-release", "/nonexistent/torvish-release-x"}, true},
      {{"--finish-launcher-release", "/nonexistent/torvish-release-x", "--NO-OPEN"}, true},
      {{"foo", "--serve"}, false},
      {{"foo", "--check-for-updates"}, false},
      {{"foo", "--apply-launcher-release"}, false},
  };
  httplib::Server first_launcher;
  const int port = first_launcher.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  for (const auto& c : cases) {
    LauncherHome home(port);
    const auto run = home.run(main_test::test_build_program(), c.arguments);
    const std::string label = testing::PrintToString(c.arguments);
    EXPECT_EQ(run.status.exit_code, 1) << label << ": " << run.status.describe();
    EXPECT_TRUE(run.output.starts_with("Локальный интерфейс не запустился: ")) << run.output;
    EXPECT_TRUE(run.output.ends_with("\n")) << run.output;
    const std::string box = "Torvish Launcher\n" + run.output;
    EXPECT_EQ(run.message_boxes, c.box ? box : "") << label;
    EXPECT_TRUE(fs::is_directory(home.data_dir())) << label;
  }
}

TEST(LauncherProgram, WithoutADisplayTheStartUpFailsAtTheWindow) {
  LauncherHome home(main_test::free_local_port());
  const auto run = home.run(main_test::test_build_program(), {});
  EXPECT_EQ(run.status.exit_code, 1) << run.status.describe();
  EXPECT_EQ(run.output, "cannot open display\n");
  EXPECT_EQ(run.message_boxes, "Torvish Launcher\ncannot open display\n");
}

// What interrupted jobs left in the managed folder and in the data folder
// goes once the launcher holds the port, before the window opens; a second
// launcher that finds the port taken touches none of it.
TEST(LauncherProgram, TheStartUpRemovesWhatInterruptedJobsLeft) {
  httplib::Server first_launcher;
  const int taken_port = first_launcher.bind_to_any_port("127.0.0.1");
  ASSERT_GT(taken_port, 0);
  LauncherHome home(taken_port);
  const fs::path managed = home.home() / "TorvishLauncher";
  const std::vector<fs::path> leftovers = {
      managed / "maps/forest/.setup-Ab12Cd",
      managed / "maps/forest/downloads/.tmpAb12Cd",
      managed / "instances/.import-Ab12Cd",
      home.data_dir() / "maps/forest/instances/.removed-Ab12Cd",
  };
  test_support::write_file(leftovers[0] / "instances/.import-Xy34Zw/game/x", "half");
  test_support::write_file(leftovers[1], "part");
  test_support::write_file(leftovers[2] / "game/x", "half");
  test_support::write_file(leftovers[3] / "instance/game/x", "old");
  const fs::path kept = managed / "maps/forest/.setup-Ab12C/x";
  test_support::write_file(kept, "not a staging folder");

  const auto refused = home.run(main_test::test_build_program(), {});
  EXPECT_TRUE(refused.output.starts_with("Локальный интерфейс не запустился: ")) << refused.output;
  for (const fs::path& leftover : leftovers) EXPECT_TRUE(fs::exists(leftover)) << leftover;

  home.use_port(main_test::free_local_port());
  const auto run = home.run(main_test::test_build_program(), {});
  EXPECT_EQ(run.output, "cannot open display\n");
  for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
