/*
 * Table-driven checks of which steps a launch runs for a target and of how the end of a process
 * reads as text. The step lists are compared as one space-joined string of names, so a missing,
 * extra or reordered step fails the same assertion. The exit texts take the platform as an
 * argument, so the Windows and Linux wordings are both checked on whatever system runs the tests.
 */
#include "server/jobs/launch/launch_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "server/jobs/launch/exit_text.hpp"

namespace {

using server::LaunchKind;
using server::LaunchStep;

std::string names(const std::vector<LaunchStep>& steps) {
  std::string text;
  for (LaunchStep step : steps) {
    if (!text.empty()) text += ' ';
    text += server::launch_step_name(step);
  }
  return text;
}

// The tail shared by all the cases: the kind, the layout and the site change only what comes
// before start.
constexpr const char* kAfterStart = "start running game_presence wait idle_presence final_status";

TEST(LaunchPlan, EachKindOfTargetGetsItsSteps) {
  struct Case {
    LaunchKind kind;
    bool managed;
    bool site;
    std::string before_start;
  };
  const std::vector<Case> cases = {
      // The install prepared a catalog map: only the textures are left.
      {LaunchKind::catalog_map, true, true, "textures"},
      {LaunchKind::catalog_map, false, true, "textures"},
      {LaunchKind::catalog_map, true, false, ""},
      // The active build never gets the version step, managed folder or not.
      {LaunchKind::active_build, false, true, "skin_loader textures"},
      {LaunchKind::active_build, true, true, "skin_loader textures"},
      {LaunchKind::active_build, false, false, ""},
      // A folder map gets everything the launcher has.
      {LaunchKind::folder_map, true, true, "version skin_loader textures"},
      {LaunchKind::folder_map, true, false, "version"},
      {LaunchKind::folder_map, false, true, "skin_loader textures"},
      {LaunchKind::folder_map, false, false, ""},
  };
  for (const Case& c : cases) {
    // An empty prefix must bring no separator, because names() puts a space only between steps: ""
    // expects kAfterStart alone, "version" expects "version start running ...".
    const std::string expected =
        c.before_start.empty() ? kAfterStart : c.before_start + " " + kAfterStart;
    EXPECT_EQ(names(server::launch_steps({.kind = c.kind, .managed_layout = c.managed, .site = c.site})),
              expected)
        << static_cast<int>(c.kind) << " managed " << c.managed << " site " << c.site;
  }
}

TEST(ExitText, CodesAndSignalsReadAsTheSystemGivesThem) {
  struct Case {
    platform::ExitStatus status;
    platform::Platform system;
    std::string text;
  };
  const platform::ExitStatus killed{.exit_code = std::nullopt, .signal = 9};
  // On Windows the text turns from decimal to hex at the sign bit: 0x7fffffff still reads as
  // 2147483647, while 0xc0000005 is negative once cast to int and reads in hex, as does -1 with
  // its 32-bit pattern 0xffffffff.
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
  for (const Case& c : cases) EXPECT_EQ(server::exit_text(c.status, c.system), c.text) << c.text;
}

}  // namespace
