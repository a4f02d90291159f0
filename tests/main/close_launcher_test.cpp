/*
 * Checks the order of steps when the launcher closes: the window is hidden, then a release already
 * waiting in the update channel goes to the helper. The host and the helper callback write to one
 * list of calls, so their relative order can be compared.
 */
#include "main/close_launcher.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/recording_host.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The calls field lists the host and helper steps in the order they must happen.
struct CloseCase {
  const char* name;
  bool staged;
  bool helper_fails;
  std::vector<std::string> calls;
};

TEST(CloseLauncher, HidesFirstAndHandsAStagedReleaseToTheHelperOnce) {
  const std::vector<CloseCase> cases = {
      {"nothing staged", false, false, {"hide"}},
      {"staged", true, false, {"hide", "helper"}},
      {"staged, helper fails", true, true, {"hide", "helper"}},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const fs::path folder = dir / "torvish-release-x";
    fs::create_directories(folder);
    main_test::RecordingHost host;
    auto [sender, receiver] = update::make_update_channel();
    // The release is sent before closing starts, so it is already in the channel when
    // close_launcher looks.
    if (c.staged) sender.send(update::StagedRelease(folder, false));
    std::vector<fs::path> handed;
    main::close_launcher(host, receiver, [&](update::StagedRelease release) -> Status {
      host.calls.push_back("helper");
      handed.push_back(release.folder());
      // A failed start must not lead to a second try, so this case expects the same calls as a
      // successful one.
      if (c.helper_fails) return fail("update helper failed to start");
      return {};
    });
    EXPECT_EQ(host.calls, c.calls) << c.name;
    // Without a staged release the helper must receive no folder at all.
    EXPECT_EQ(handed, c.staged ? std::vector<fs::path>{folder} : std::vector<fs::path>{})
        << c.name;
  }
}

TEST(CloseLauncher, ClosingWhileTheUpdateThreadStillWorksWaitsForNothing) {
  main_test::RecordingHost host;
  // The sender stays alive: the update thread has not finished yet.
  auto [sender, receiver] = update::make_update_channel();
  bool helper_started = false;
  main::close_launcher(host, receiver, [&](update::StagedRelease) -> Status {
    helper_started = true;
    return {};
  });
  // An empty channel with a live sender must count as nothing staged; waiting on it would block
  // this test, since nothing is ever sent.
  EXPECT_EQ(host.calls, std::vector<std::string>{"hide"});
  EXPECT_FALSE(helper_started);
}

}  // namespace
