/*
 * Checks the settings used when nothing is stored, computed from an environment, a platform record
 * and the launcher's own path. The Minecraft folder and the Java name follow the platform, while
 * the archive is looked for beside the launcher. Files are created only where the defaults depend
 * on what exists, as with JAVA_HOME and the two archive names.
 */
#include "settings/defaults.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/fixed_environment.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::FixedEnvironment;
using test_support::TempDir;
using test_support::write_file;

// Each platform reads its own variable: Windows ignores HOME, and Linux ignores APPDATA even when
// it is set. Without the right variable the folder is the bare relative ".minecraft".
TEST(DefaultSettings, MinecraftFolderAndJavaFollowThePlatform) {
  TempDir dir;
  // The file is never created; the archive default needs only the folder part of the path.
  const fs::path launcher = dir / "HarborLauncher.exe";
  struct Case {
    const char* label;
    platform::Platform system;
    FixedEnvironment environment;
    fs::path minecraft;
    fs::path java;
  };
  const Case cases[] = {
      {"windows",
       platform::windows_x64(),
       {{"APPDATA", "C:\\Users\\u\\AppData\\Roaming"}},
       fs::path("C:\\Users\\u\\AppData\\Roaming") / ".minecraft",
       "javaw.exe"},
      {"windows without APPDATA",
       platform::windows_x64(),
       {{"HOME", "/home/u"}},
       ".minecraft",
       "javaw.exe"},
      {"linux",
       platform::linux_x64(),
       {{"HOME", "/home/u"}, {"APPDATA", "C:\\x"}},
       "/home/u/.minecraft",
       "java"},
      {"linux without HOME", platform::linux_x64(), {}, ".minecraft", "java"},
  };
  for (const auto& c : cases) {
    const auto defaults = settings::default_settings(c.environment, c.system, launcher);
    EXPECT_EQ(defaults.minecraft, c.minecraft) << c.label;
    EXPECT_EQ(defaults.java, c.java) << c.label;
    // Neither archive exists in this folder, so the current name is the default.
    EXPECT_EQ(defaults.archive, dir / "harbor-pack.zip") << c.label;
    EXPECT_EQ(defaults.memory, 4096u) << c.label;
  }
}

TEST(DefaultSettings, JavaFromJavaHomeOnlyWhenTheExecutableIsThere) {
  TempDir dir;
  write_file(dir / "jdk" / "bin" / "javaw.exe", "");
  write_file(dir / "jdk" / "bin" / "java", "");
  // A folder carrying the executable's name, which must not pass as the executable.
  fs::create_directories(dir / "folder-jdk" / "bin" / "javaw.exe");
  fs::create_directories(dir / "empty-jdk" / "bin");
  // A link on the way to the executable is fine, and the result keeps the linked path.
  fs::create_directory_symlink(dir / "jdk", dir / "linked-jdk");
  fs::create_directories(dir / "dangling-jdk" / "bin");
  // The entry exists as a link but leads nowhere, so Java falls back to the bare name.
  fs::create_symlink(dir / "gone", dir / "dangling-jdk" / "bin" / "javaw.exe");

  struct Case {
    platform::Platform system;
    std::string java_home;
    fs::path java;
  };
  // The bare name leaves it to the system to find Java. The first "jdk" holds both executables, so
  // the platform alone decides between bin/javaw.exe and bin/java.
  const Case cases[] = {
      {platform::windows_x64(), (dir / "jdk").string(), dir / "jdk" / "bin/javaw.exe"},
      {platform::windows_x64(), (dir / "linked-jdk").string(),
       dir / "linked-jdk" / "bin/javaw.exe"},
      {platform::windows_x64(), (dir / "empty-jdk").string(), "javaw.exe"},
      {platform::windows_x64(), (dir / "folder-jdk").string(), "javaw.exe"},
      {platform::windows_x64(), (dir / "dangling-jdk").string(), "javaw.exe"},
      {platform::windows_x64(), "", "javaw.exe"},  // empty counts as not set
      {platform::linux_x64(), (dir / "jdk").string(), dir / "jdk" / "bin/java"},
      {platform::linux_x64(), (dir / "empty-jdk").string(), "java"},
  };
  for (const auto& c : cases) {
    const FixedEnvironment environment{{"JAVA_HOME", c.java_home}};
    const auto defaults = settings::default_settings(environment, c.system, dir / "launcher");
    EXPECT_EQ(defaults.java, c.java) << c.java_home;
  }
}

// The older name is used only when its file exists and the current name is not a file. If both are
// there the current one wins, and if neither is, the current name is still returned.
TEST(DefaultSettings, ArchivePrefersTheCurrentNameBesideTheLauncher) {
  struct Case {
    const char* label;
    bool current_file;
    bool older_file;
    bool current_is_folder;
    const char* archive;
  };
  const Case cases[] = {
      {"both", true, true, false, "harbor-pack.zip"},
      {"only the older", false, true, false, "corvantis-pack.zip"},
      {"neither", false, false, false, "harbor-pack.zip"},
      {"current is a folder", false, true, true, "corvantis-pack.zip"},
  };
  for (const auto& c : cases) {
    // A new folder each round, so an archive from one case cannot satisfy the next.
    TempDir dir;
    if (c.current_file) write_file(dir / "harbor-pack.zip", "zip");
    if (c.older_file) write_file(dir / "corvantis-pack.zip", "zip");
    // With a folder at the current name, a check for mere existence would choose it over the older
    // file.
    if (c.current_is_folder) fs::create_directory(dir / "harbor-pack.zip");
    const auto defaults =
        settings::default_settings(FixedEnvironment{}, platform::linux_x64(), dir / "launcher");
    EXPECT_EQ(defaults.archive, dir / c.archive) << c.label;
  }
}

TEST(DefaultSettings, WithoutItsOwnPathTheArchiveNameIsBare) {
  for (const auto& system : {platform::windows_x64(), platform::linux_x64()}) {
    // std::nullopt stands for an unknown launcher path. There is no folder to search then, so the
    // name stays relative on both platforms.
    const auto defaults = settings::default_settings(FixedEnvironment{}, system, std::nullopt);
    EXPECT_EQ(defaults.archive, fs::path("harbor-pack.zip"));
  }
}

}  // namespace
