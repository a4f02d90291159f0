/*
 * Builds small game folders in a temporary directory and checks how many mods, worlds, resource
 * packs and shader packs are counted in them. The first test runs a table of layouts through
 * count_game_folder, and the second calls two of the single counters directly to see how they
 * treat links and a missing folder.
 */
#include "pack/instance_counts.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

TEST(InstanceCounts, CountOnlyTheDirectEntriesThatMatch) {
  struct Case {
    const char* label;
    std::vector<std::string> files;    // under game/, "/" ending a folder
    // Members a case leaves out keep their defaults, and all four are compared, so a case also
    // checks the kinds it does not name.
    pack::InstanceCounts expected;
  };
  // A folder named d.zip that holds pack.mcmeta fits both resource pack rules yet counts once,
  // giving 3 with Pack and b.Zip. Odd is no world because its level.dat is a folder, whereas
  // shaders may be either a file or a folder.
  const Case cases[] = {
      {"empty game folder", {}, {}},
      {"jars in any case, never other files, hidden names or subfolders",
       {"mods/a.jar", "mods/x.JAR", "mods/readme.txt", "mods/.jar", "mods/sub/y.jar", "mods/x.jar2",
        "mods/x.ja", "mods/folder.jar/", "mods/..jar"},
       {.mods = 3}},
      {"worlds hold a level.dat file",
       {"saves/World/level.dat", "saves/Empty/", "saves/Odd/level.dat/", "saves/loose.dat"},
       {.worlds = 1}},
      {"resource packs: zip files and folders with pack.mcmeta",
       {"resourcepacks/Pack/pack.mcmeta", "resourcepacks/b.Zip", "resourcepacks/c.txt",
        "resourcepacks/Folder/", "resourcepacks/d.zip/pack.mcmeta"},
       {.resourcepacks = 3}},
      {"shader packs: zip files and entries with shaders, file or folder",
       {"shaderpacks/s.zip", "shaderpacks/S/shaders/", "shaderpacks/T/shaders", "shaderpacks/U/"},
       {.shaderpacks = 3}},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const fs::path game = dir / "game";
    // Made up front so that the case without files still has a game folder. Subfolders such as
    // mods exist just where a case lists something in them, so the others must count as 0.
    fs::create_directories(game);
    for (const auto& file : c.files) {
      if (file.ends_with('/')) {
        fs::create_directories(game / file);
      } else {
        // The content is no real archive, so zip files have to be recognised by name.
        test_support::write_file(game / file, "x");
      }
    }
    const auto counts = pack::count_game_folder(game);
    EXPECT_EQ(counts.mods, c.expected.mods) << c.label;
    EXPECT_EQ(counts.worlds, c.expected.worlds) << c.label;
    EXPECT_EQ(counts.resourcepacks, c.expected.resourcepacks) << c.label;
    EXPECT_EQ(counts.shaderpacks, c.expected.shaderpacks) << c.label;
  }
}

TEST(InstanceCounts, LinksAreFollowedAndBrokenOnesDoNotCount) {
  test_support::TempDir dir;
  const fs::path game = dir / "game";
  test_support::write_file(dir / "outside" / "real.jar", "x");
  test_support::write_file(dir / "outside" / "World" / "level.dat", "x");
  fs::create_directories(game / "mods");
  fs::create_directories(game / "saves");
  fs::create_symlink(dir / "outside" / "real.jar", game / "mods" / "linked.jar");
  // The target is never created. The link's own name ends in .jar, so it would be counted if the
  // target were not checked.
  fs::create_symlink(dir / "outside" / "gone.jar", game / "mods" / "broken.jar");
  fs::create_directory_symlink(dir / "outside" / "World", game / "saves" / "Linked");
  EXPECT_EQ(pack::count_mods(game / "mods"), 1u);
  EXPECT_EQ(pack::count_worlds(game / "saves"), 1u);
  EXPECT_EQ(pack::count_mods(game / "missing"), 0u);
}

}  // namespace
