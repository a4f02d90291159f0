/*
 * Watches real sleeping children through ProcessWatch, which is opened by process number alone and
 * apart from the ChildProcess that owns the child. The tests follow a child from running to
 * killed, and cover a deleted program file and numbers with no process behind them.
 */
#include "platform/process_watch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/process.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ChildProcess;
using platform::ProcessWatch;

ChildProcess start_sleeping(const fs::path& program) {
  return ChildProcess::start({.program = program, .arguments = {"60"}}).value();
}

TEST(ProcessWatch, TellsTheFileARunningProcessRunsAndSeesItsEnd) {
  test_support::TempDir dir;
  // A private copy gives the process a path that no other running program shares.
  fs::copy_file("/bin/sleep", dir / "sleeper");
  ChildProcess child = start_sleeping(dir / "sleeper");
  auto watch = ProcessWatch::open(static_cast<std::uint32_t>(child.id()));
  ASSERT_TRUE(watch) << watch.error().whole();
  EXPECT_EQ(watch->executable().value(), fs::canonical(dir / "sleeper"));
  // A zero timeout just asks: false means the process is still running.
  EXPECT_EQ(watch->wait_for_exit(0ms).value(), false);
  ASSERT_TRUE(child.kill());
  // Ended is ended, whether or not its parent has collected it yet.
  EXPECT_EQ(watch->wait_for_exit(60s).value(), true);
  EXPECT_FALSE(watch->executable());
  (void)child.wait();
}

TEST(ProcessWatch, AProcessWhoseFileIsGoneHasNoExecutable) {
  test_support::TempDir dir;
  fs::copy_file("/bin/sleep", dir / "sleeper");
  ChildProcess child = start_sleeping(dir / "sleeper");
  auto watch = ProcessWatch::open(static_cast<std::uint32_t>(child.id()));
  // Linux lets a running program's file be deleted, so the process lives on without a path to
  // report.
  fs::remove(dir / "sleeper");
  ASSERT_TRUE(watch);
  EXPECT_FALSE(watch->executable());
  (void)child.kill();
  (void)child.wait();
}

TEST(ProcessWatch, NumbersWithoutAProcessCannotBeOpened) {
  ChildProcess child = start_sleeping("/bin/sleep");
  // The number is saved and the child collected, since an ended child keeps its number until then.
  const auto id = static_cast<std::uint32_t>(child.id());
  (void)child.kill();
  (void)child.wait();
  for (const std::uint32_t number : {0u, id, 4294967295u}) {
    EXPECT_FALSE(ProcessWatch::open(number)) << number;
  }
}

}  // namespace
