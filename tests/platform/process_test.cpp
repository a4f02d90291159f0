/*
 * Runs real shells and small system programs through ChildProcess and checks what the child sees
 * and how its end is told. The helpers start a child in a temporary folder; run_program also waits
 * for it and reads back its output, while start_script hands over a child that is still the
 * caller's to wait for or kill. Tests that need a child alive at a known moment hold it in a loop
 * until a file named "go" appears, so they do not depend on timing.
 */
#include "platform/process.hpp"
#include "platform/time_zone.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ChildProcess;
using platform::OpenFile;
using platform::ProcessOptions;

// Runs a program with its output in a file, and returns the exit status and
// what the child wrote.
struct Run {
  platform::ExitStatus status;
  std::string output;
};

// An empty `working` means the temporary folder itself. Each call truncates out.log, so a test may
// run several programs in turn and see just the latest output. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value; a failed start therefore returns an
// empty Run.
Run run_program(const test_support::TempDir& dir, fs::path program,
                std::vector<std::string> arguments, fs::path working = {}) {
  auto log = OpenFile::create_or_truncate(dir / "out.log");
  EXPECT_TRUE(log);
  ProcessOptions options;
  options.program = std::move(program);
  options.arguments = std::move(arguments);
  options.working_folder = working.empty() ? dir.path() : working;
  options.output = &*log;
  auto child = ChildProcess::start(options);
  EXPECT_TRUE(child) << (child ? "" : child.error().whole());
  if (!child) return {};
  // The log is read after the wait, when the child has finished writing to it.
  auto status = child->wait();
  EXPECT_TRUE(status);
  return {*status, test_support::read_file(dir / "out.log")};
}

// The script is one argument of the shell, not a command line built from text.
Run run_script(const test_support::TempDir& dir, const std::string& script,
               std::vector<std::string> extra = {}, fs::path working = {}) {
  // After the script the shell takes one argument as $0; "sh" fills that place, so the extra
  // arguments start at $1 and all appear in "$@".
  std::vector<std::string> arguments = {"-c", script, "sh"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return run_program(dir, "/bin/sh", std::move(arguments), std::move(working));
}

// Starts a shell running `script` in `dir`, its output going nowhere.
Result<ChildProcess> start_script(const test_support::TempDir& dir, const std::string& script) {
  return ChildProcess::start(
      {.program = "/bin/sh", .arguments = {"-c", script}, .working_folder = dir.path()});
}

TEST(ChildProcess, ArgumentsArriveOneByOneWithoutAShell) {
  test_support::TempDir dir;
  // Each of these would be split, dropped, expanded or run if it passed through a shell as text;
  // the brackets in the output make the empty one visible.
  const std::vector<std::string> arguments = {
      "two words", "", "${version_name}", "a\"b'c", "; rm -rf x", "$(id)", "Ник"};
  auto run = run_script(dir, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done", arguments);
  EXPECT_EQ(run.output,
            "[two words]\n[]\n[${version_name}]\n[a\"b'c]\n[; rm -rf x]\n[$(id)]\n[Ник]\n");
  EXPECT_TRUE(run.status.success());
}

TEST(ChildProcess, RunsInTheWorkingFolderWithStdinAtEndAndBothStreamsInOneFile) {
  test_support::TempDir dir;
  fs::create_directory(dir / "game dir");
  auto run = run_script(
      dir,
      "pwd; echo to-error >&2; echo to-output; if read line; then echo read; else echo eof; fi", {},
      dir / "game dir");
  // The path is resolved first because pwd may print it without symbolic links. "eof" means that
  // read found standard input at its end, and the order of the other lines shows both streams
  // writing to one file in turn.
  EXPECT_EQ(run.output, fs::canonical(dir / "game dir").string() + "\nto-error\nto-output\neof\n");
}

// A copy of the launcher started by itself shares its streams and folder.
TEST(ChildProcess, InheritsTheLaunchersStreamsAndFolderWhenAskedTo) {
  // The child sleeps so that its /proc entries can still be read while they are compared; it is
  // killed once the checks are done.
  auto child = ChildProcess::start({.program = "/bin/sleep",
                                    .arguments = {"60"},
                                    .working_folder = {},
                                    .output = nullptr,
                                    .inherit_standard_streams = true});
  ASSERT_TRUE(child) << child.error().whole();
  const fs::path seen = "/proc/" + std::to_string(child->id());
  for (const char* stream : {"0", "1", "2"}) {
    // Each link under fd names what the descriptor refers to, so equal targets mean the child has
    // the same stream.
    EXPECT_EQ(fs::read_symlink(seen / "fd" / stream), fs::read_symlink(fs::path("/proc/self/fd") / stream))
        << stream;
  }
  EXPECT_EQ(fs::read_symlink(seen / "cwd"), fs::current_path());
  (void)child->kill();
  (void)child->wait();
}

TEST(ChildProcess, InheritsNoDescriptorBeyondItsStandardStreams) {
  test_support::TempDir dir;
  test_support::write_file(dir / "held", "x");
  // A stream the C library opens without close-on-exec.
  std::FILE* held = std::fopen((dir / "held").c_str(), "r");
  ASSERT_NE(held, nullptr);
  // In the child, /proc/self is ls itself, so a leaked descriptor would add a number to the
  // listing.
  auto run = run_program(dir, "/bin/ls", {"/proc/self/fd"});
  std::fclose(held);
  // 0, 1 and 2, and the folder ls itself has open to list it.
  EXPECT_EQ(run.output, "0\n1\n2\n3\n");
}

TEST(ChildProcess, ExitCodesAndDeathsBySignalAreTold) {
  struct Case {
    const char* script;
    bool success;
    const char* text;
  };
  const Case cases[] = {
      {"exit 0", true, "exit code: 0"},
      {"exit 7", false, "exit code: 7"},
      {"kill -KILL $$", false, "signal: 9 (SIGKILL)"},
      // The launcher ignores SIGPIPE; the child must get the default action back.
      {"kill -PIPE $$", false, "signal: 13 (SIGPIPE)"},
  };
  // An ignored signal stays ignored across exec, so without a reset in the child the shell would
  // survive its own SIGPIPE and the last case would not end by signal.
  std::signal(SIGPIPE, SIG_IGN);
  test_support::TempDir dir;
  for (const auto& c : cases) {
    auto run = run_script(dir, c.script);
    EXPECT_EQ(run.status.success(), c.success) << c.script;
    EXPECT_EQ(run.status.describe(), c.text) << c.script;
  }
}

TEST(ChildProcess, WaitingTwiceGivesTheSameStatus) {
  test_support::TempDir dir;
  auto child = start_script(dir, "exit 3");
  ASSERT_TRUE(child);
  // The system hands out a child's status once, so the second wait has to answer from a kept copy.
  EXPECT_EQ(child->wait()->exit_code, 3);
  EXPECT_EQ(child->wait()->exit_code, 3);
}

TEST(ChildProcess, PollingTellsARunningChildFromAnEndedOne) {
  test_support::TempDir dir;
  // The child cannot end before the test lets it.
  auto child = start_script(dir, "while [ ! -e go ]; do sleep 0.01; done; exit 4");
  ASSERT_TRUE(child);
  // There are two layers: the outer result tells whether polling worked, the inner optional
  // whether the child has ended. A running child is a success with nothing inside.
  auto running = child->try_wait();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->has_value());

  test_support::write_file(dir / "go", "");
  std::optional<platform::ExitStatus> ended;
  while (!ended) {
    auto polled = child->try_wait();
    ASSERT_TRUE(polled) << polled.error().whole();
    ended = *polled;
  }
  EXPECT_EQ(ended->exit_code, 4);
  // The ended status is kept: polling and waiting again give it unchanged.
  EXPECT_EQ((*child->try_wait())->exit_code, 4);
  EXPECT_EQ(child->wait()->exit_code, 4);
}

TEST(ChildProcess, KillEndsAChildThatWouldRunOn) {
  test_support::TempDir dir;
  auto child = start_script(dir, "while :; do sleep 1; done");
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->kill());
  auto status = child->wait();
  ASSERT_TRUE(status);
  // Death by signal leaves exit_code empty and fills in signal, so callers must not expect a code
  // from each ended child.
  EXPECT_FALSE(status->exit_code);
  EXPECT_EQ(status->signal, SIGKILL);
  // A child already waited for is not signalled again.
  EXPECT_TRUE(child->kill());
}

TEST(ChildProcess, AMovedFromProcessTouchesNoOtherProcess) {
  test_support::TempDir dir;
  auto child = start_script(dir, "while [ ! -e go ]; do sleep 0.01; done; exit 5");
  ASSERT_TRUE(child);
  ChildProcess moved = std::move(*child);
  // The old object must refuse all three calls; acting on a leftover process number could reach a
  // process that is no longer its own. The exit code 5 below shows that the moved child was left
  // running.
  EXPECT_FALSE(child->kill());
  EXPECT_FALSE(child->try_wait());
  EXPECT_FALSE(child->wait());

  test_support::write_file(dir / "go", "");
  EXPECT_EQ(moved.wait()->exit_code, 5);
}

TEST(ChildProcess, ARelativeProgramIsFoundFromTheLaunchersFolderNotTheWorkingFolder) {
  test_support::TempDir dir;
  const auto previous = fs::current_path();
  // With "/" as the current folder, "bin/sh" names /bin/sh, while the temporary working folder
  // holds no such file. The current folder is shared by the whole process, so it is restored right
  // after the run.
  fs::current_path("/");
  auto run = run_program(dir, "bin/sh", {"-c", "echo started"});
  fs::current_path(previous);
  EXPECT_EQ(run.output, "started\n");
}

TEST(ChildProcess, AChildGetsTheLaunchersEnvironmentWithoutTheTimeZoneItPinned) {
  test_support::TempDir dir;
  const char* given = std::getenv("TZ");
  // Taken before the pin, which may set TZ in this process; the child must see the value from
  // before it, or none.
  const std::string expected = given != nullptr ? given : "unset";
  const char* home = std::getenv("HOME");
  platform::pin_local_time_zone();
  if (given == nullptr) {
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
  }
  // The form ${TZ-unset} gives "unset" for a missing variable but not for an empty one, so the two
  // cases stay apart. HOME shows that the rest of the environment still arrives.
  EXPECT_EQ(run_script(dir, "echo \"${TZ-unset} ${HOME-unset}\"").output,
            expected + " " + (home != nullptr ? home : "unset") + "\n");
}

TEST(ChildProcess, StartFailuresAreSystemErrors) {
  test_support::TempDir dir;
  test_support::write_file(dir / "not-a-program", "plain text");
  // In each case start itself must return the error, not a child that exits at once. The third has
  // a valid program, so its folder is what fails.
  const ProcessOptions cases[] = {
      {.program = dir / "missing", .working_folder = dir.path()},
      {.program = dir / "not-a-program", .working_folder = dir.path()},
      {.program = "/bin/sh", .working_folder = dir / "no-such-folder"},
  };
  for (const auto& options : cases) {
    auto child = ChildProcess::start(options);
    EXPECT_FALSE(child) << options.program << " in " << options.working_folder;
  }
}

}  // namespace
