/*
 * Runs `start_update_helper` with real child processes to check when a helper counts as started
 * and what happens to the staging folder. A test stages a folder, hands it over with a deadline,
 * then looks at the result, the folder and often the process. A file named `ready` in the folder
 * is the confirmation. Scripts and tests exchange their other files beside the folder, where they
 * survive its deletion.
 */
#include "update/update_helper.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/system.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A staging folder whose `apply.exe` is a shell script standing in for the
// helper. Each stand-in records its arguments and its process id first.
class UpdateHelper : public testing::Test {
 protected:
  // The script first changes into its own folder, so a body's `ready` lands there and `../` means
  // the test's temporary folder.
  fs::path stage(const std::string& body) {
    const fs::path folder = dir_ / "torvish-release-Test01";
    fs::create_directories(folder);
    test_support::write_file(folder / "apply.exe",
                             "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                             "printf '%s\\n' \"$@\" > ../arguments\necho $$ > ../pid\n" +
                                 body);
    fs::permissions(folder / "apply.exe", fs::perms::owner_all);
    return folder;
  }

  Status hand_over(const fs::path& folder, std::chrono::milliseconds deadline) {
    update::UpdateConfig config;
    config.helper_deadline = deadline;
    // The release is handed over unkept, so a folder that is still there afterwards was kept by
    // `start_update_helper`.
    return update::start_update_helper(update::StagedRelease(folder, false), config);
  }

  bool helper_alive() const {
    const int pid = std::stoi(test_support::read_file(dir_ / "pid"));
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child that
    // nobody has waited for still exists, so false also means that it was reaped.
    return ::kill(pid, 0) == 0;
  }

  test_support::TempDir dir_;
};

TEST_F(UpdateHelper, AConfirmingHelperKeepsTheFolderAndRunsOn) {
  // The stand-in runs until the test lets it go (or half a minute has passed).
  const fs::path folder = stage(
      ": > ready\ni=0\nwhile [ ! -e ../stop ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
      ": > ../stopped\n");
  const auto handed = hand_over(folder, 60s);
  ASSERT_TRUE(handed) << handed.error().whole();
  EXPECT_TRUE(fs::exists(folder / "apply.exe"));
  EXPECT_EQ(
      test_support::read_file(dir_ / "arguments"),
      "--apply-launcher-release\n" + std::to_string(platform::current_process_id()) + "\ncheck\n");
  EXPECT_TRUE(helper_alive());
  // Waiting for `stopped` keeps the temporary folder from being deleted under a running script.
  test_support::write_file(dir_ / "stop", "");
  while (!fs::exists(dir_ / "stopped")) std::this_thread::sleep_for(20ms);
}

TEST_F(UpdateHelper, AHelperThatConfirmsAndEndsAtOnceStillCounts) {
  const fs::path folder = stage(": > ready\nexit 1\n");
  EXPECT_TRUE(hand_over(folder, 60s));
  EXPECT_TRUE(fs::exists(folder));
}

TEST_F(UpdateHelper, AHelperThatDoesNotConfirmLosesTheFolder) {
  struct Case {
    const char* name;
    std::string body;
    std::chrono::milliseconds deadline;
    const char* error;
  };
  // The exit row has 60 s to spare, so its failure must come from the exit; the others run out of
  // 300 ms. `exec` keeps the shell's process id, so the recorded id is that of the sleeping
  // process.
  const std::vector<Case> cases = {
      {"ends with exit code 1", "exit 1\n", 60s, "update helper failed to start"},
      {"too slow, killed", "exec sleep 60\n", 300ms, "update helper did not respond"},
      {"confirms after the deadline", "sleep 2\n: > ready\nexec sleep 60\n", 300ms,
       "update helper did not respond"},
      {"a folder named ready", "mkdir ready\nexec sleep 60\n", 300ms, "update helper did not respond"},
  };
  for (const auto& c : cases) {
    // Each case reuses the same path. A `ready` left by an earlier case could confirm the next
    // helper, so the deletion checked below matters here too.
    const fs::path folder = stage(c.body);
    const auto handed = hand_over(folder, c.deadline);
    ASSERT_FALSE(handed) << c.name;
    EXPECT_EQ(handed.error().whole(), c.error) << c.name;
    EXPECT_FALSE(fs::exists(folder)) << c.name;
    // A helper that was given up on has been ended and waited for.
    EXPECT_FALSE(helper_alive()) << c.name;
  }
}

TEST_F(UpdateHelper, AMissingHelperFailsAtOnceWithTheSystemsError) {
  const fs::path folder = dir_ / "torvish-release-Test02";
  fs::create_directories(folder);
  test_support::write_file(folder / "launcher.exe", "new");
  // With ten minutes allowed, a start that waited for a confirmation would visibly stall the test.
  const auto handed = hand_over(folder, 600s);
  ASSERT_FALSE(handed);
  EXPECT_EQ(handed.error().whole(),
            std::make_error_code(std::errc::no_such_file_or_directory).message());
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
