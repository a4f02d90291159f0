/*
 * Checks two texts about a launch: the planned steps and the wording of the game's exit.
 * launch_plan_text turns a kind of play and its flags into step names parted by spaces, with the
 * catalog preparation in brackets after catalog_install. exit_text words an exit status in the way
 * of the given platform.
 */
#include "server/jobs/launch/launch_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "server/jobs/launch/exit_text.hpp"

namespace {

using server::LaunchKind;

// The tail shared by the plans in both tests below: no kind or flag changes what happens from the
// start onwards. The two steps after wait belong to a game that has ended.
constexpr const char* kAfterStart = "start running game_presence wait idle_presence final_status";

// Every step of each kind of play, the catalog preparation that runs inside
// a catalog map's install included.
TEST(LaunchPlan, EachKindOfPlayNamesEveryStepItRuns) {
  struct Case {
    LaunchKind kind;
    bool managed;
    bool site;
    bool default_map;
    std::string before_start;
  };
  // For a folder map, managed adds version, while site adds the skin steps and textures. A catalog
  // map differs: its skin_loader and skin_loadlist stay inside the brackets even without a site,
  // and only textures goes. default_settings appears just with default_map.
  const std::vector<Case> cases = {
      // The install prepared a catalog map: only the textures are left.
      {LaunchKind::catalog_map, true, true, false,
       "catalog_install[description version skin_loader skin_loadlist ready_marker] world title "
       "textures"},
      {LaunchKind::catalog_map, true, true, true,
       "catalog_install[description version default_settings skin_loader skin_loadlist "
       "ready_marker] world title textures"},
      {LaunchKind::catalog_map, false, true, false,
       "catalog_install[description skin_loader skin_loadlist ready_marker] world title textures"},
      {LaunchKind::catalog_map, true, false, false,
       "catalog_install[description version skin_loader skin_loadlist ready_marker] world title"},
      // The active build never gets the version step, managed folder or not.
      {LaunchKind::active_build, false, true, false, "active_build skin_loader skin_loadlist textures"},
      {LaunchKind::active_build, true, true, false, "active_build skin_loader skin_loadlist textures"},
      {LaunchKind::active_build, false, false, false, "active_build"},
      // A folder map gets everything the launcher has.
      {LaunchKind::folder_map, true, true, false, "map_copy version skin_loader skin_loadlist textures"},
      {LaunchKind::folder_map, true, false, false, "map_copy version"},
      {LaunchKind::folder_map, false, true, false, "map_copy skin_loader skin_loadlist textures"},
      {LaunchKind::folder_map, false, false, false, "map_copy"},
  };
  for (const Case& c : cases) {
    const std::string expected = c.before_start + " " + kAfterStart;
    EXPECT_EQ(server::launch_plan_text({.kind = c.kind,
                                        .managed_layout = c.managed,
                                        .site = c.site,
                                        .default_map = c.default_map}),
              expected)
        << static_cast<int>(c.kind) << " managed " << c.managed << " site " << c.site;
  }
}

TEST(LaunchPlan, TheLaunchSequenceAloneLeavesOutTheJobsFirstSteps) {
  struct Case {
    LaunchKind kind;
    std::string before_start;
  };
  // sequence_only removes what the job does before the sequence: catalog_install, world and title,
  // active_build, or map_copy. With both other flags set, a folder map's plan therefore begins at
  // version instead of map_copy.
  const std::vector<Case> cases = {
      {LaunchKind::catalog_map, "textures"},
      {LaunchKind::active_build, "skin_loader skin_loadlist textures"},
      {LaunchKind::folder_map, "version skin_loader skin_loadlist textures"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::launch_plan_text(
                  {.kind = c.kind, .managed_layout = true, .site = true, .sequence_only = true}),
              c.before_start + " " + kAfterStart)
        << static_cast<int>(c.kind);
  }
}

TEST(ExitText, CodesAndSignalsReadAsTheSystemGivesThem) {
  struct Case {
    platform::ExitStatus status;
    platform::Platform system;
    std::string text;
  };
  // A process ended by a signal has no exit code, so the text must come from the signal.
  const platform::ExitStatus killed{.exit_code = std::nullopt, .signal = 9};
  // On Windows, a code that is negative as an int is written as eight hex digits, the rest in
  // decimal. So 0x7fffffff is the largest decimal one, 2147483647, while -1 becomes 0xffffffff.
  const std::vector<Case> cases = {
      {{.exit_code = 0}, platform::linux_x64(), "exit code: 0"},
      {{.exit_code = 1}, platform::linux_x64(), "exit code: 1"},
      {killed, platform::linux_x64(), "signal: 9 (SIGKILL)"},
      {{.exit_code = 1}, platform::windows_x64(), "exit code: 1"},
      {{.exit_code = 0x7fffffff}, platform::windows_x64(), "exit code: 2147483647"},
      // 3221225477: the access violation status.
      {{.exit_code = static_cast<int>(0xc0000005u)}, platform::windows_x64(), "exit code: 0xc0000005"},
      {{.exit_code = -1}, platform::windows_x64(), "exit code: 0xffffffff"},
  };
  // The expected text also labels the row when it fails.
  for (const Case& c : cases) EXPECT_EQ(server::exit_text(c.status, c.system), c.text) << c.text;
}

}  // namespace
