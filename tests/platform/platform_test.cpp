/*
 * Checks path handling and the per-platform records. The rules are an argument of the path
 * functions, so Windows paths are tested without running on Windows. The records are compared with
 * literal file names and suffixes, so changing one of those values means changing it here too.
 */
#include "platform/platform.hpp"

#include <gtest/gtest.h>

namespace {

using platform::PathRules;

struct AbsoluteCase {
  PathRules rules;
  const char* text;
  bool absolute;
};

TEST(PathRules, AbsolutePaths) {
  // Under the Windows rules a drive needs a letter, a colon and a separator, or the path starts
  // with a server and share. "C:games" depends on the drive's current folder and "\games" on the
  // current drive, so neither is absolute.
  const AbsoluteCase cases[] = {
      {PathRules::windows, "C:/games/pack.zip", true},
      {PathRules::windows, "C:\\games\\pack.zip", true},
      {PathRules::windows, "\\\\server\\share\\pack.zip", true},
      {PathRules::windows, "C:games\\pack.zip", false},
      {PathRules::windows, "\\games\\pack.zip", false},
      {PathRules::windows, "/games/pack.zip", false},
      {PathRules::windows, "1:/games", false},
      {PathRules::windows, "", false},
      {PathRules::posix, "/home/u/pack.zip", true},
      {PathRules::posix, "home/u/pack.zip", false},
      {PathRules::posix, "C:/games/pack.zip", false},
      {PathRules::posix, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::is_absolute_path(c.rules, c.text), c.absolute) << c.text;
  }
}

TEST(PathRules, ComponentComparison) {
  EXPECT_TRUE(platform::same_path_components(PathRules::windows, "javaw.exe\\", "javaw.exe"));
  EXPECT_TRUE(platform::same_path_components(PathRules::windows, "javaw.exe/", "javaw.exe"));
  EXPECT_FALSE(platform::same_path_components(PathRules::windows, "JAVAW.EXE", "javaw.exe"));
  // The drive letter compares without regard to case, but the names after it do not, as the next
  // check shows. A trailing separator is ignored, while a leading one makes a different path.
  EXPECT_TRUE(platform::same_path_components(PathRules::windows, "c:\\TorvishLauncher\\", "C:\\TorvishLauncher"));
  EXPECT_FALSE(platform::same_path_components(PathRules::windows, "C:\\torvishlauncher", "C:\\TorvishLauncher"));
  EXPECT_FALSE(platform::same_path_components(PathRules::posix, "c:/x", "C:/x"));
  EXPECT_FALSE(platform::same_path_components(PathRules::windows, "bin\\javaw.exe", "javaw.exe"));
  EXPECT_FALSE(platform::same_path_components(PathRules::windows, "\\javaw.exe", "javaw.exe"));
  EXPECT_TRUE(platform::same_path_components(PathRules::posix, "java/", "java"));
  // On Linux a backslash is an ordinary character of a name.
  EXPECT_FALSE(platform::same_path_components(PathRules::posix, "java\\", "java"));
}

TEST(PlatformRecords, JavaNamesAndFallbacks) {
  EXPECT_EQ(platform::windows_x64().game_java_file, "javaw.exe");
  EXPECT_EQ(platform::windows_x64().launcher_file_fallback, "HarborLauncher.exe");
  EXPECT_EQ(platform::linux_x64().game_java_file, "java");
  // Ties this test to a host with POSIX paths; on a Windows host it would fail.
  EXPECT_EQ(platform::host().path_rules, PathRules::posix);
}

TEST(PlatformRecords, LauncherReleases) {
  EXPECT_EQ(platform::windows_x64().release_platform, "windows-x64");
  EXPECT_EQ(platform::windows_x64().executable_suffix, ".exe");
  EXPECT_EQ(platform::linux_x64().release_platform, "linux-x64");
  EXPECT_EQ(platform::linux_x64().executable_suffix, "");
}

}  // namespace
