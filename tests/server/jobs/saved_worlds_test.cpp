/*
 * Moves a player's worlds out of a build's instance and back again on a real temporary tree, with
 * file operations that can be told to refuse a chosen rename. A stash takes the saves folder to a
 * place beside the instances, and a restore puts it back over whatever worlds the new build
 * brought. The failure tests hold to one rule: whichever step fails, the player's worlds and the
 * build's own worlds both remain on disk.
 */
#include "server/jobs/saved_worlds.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "server/catalog_fixture.hpp"
#include "support/failing_file_operations.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::names_starting;
using server_test::tree_snapshot;
using test_support::FailingFileOperations;
using test_support::read_file;
using test_support::write_file;

// One map folder with an instance whose game folder holds the player's world.
struct WorldTree {
  // The members below are already initialised when this body runs, so the paths can be used here.
  WorldTree() {
    write_file(instance / "build.json", "{}");
    write_file(saves() / "Mine" / "level.dat", "player's world");
  }
  fs::path saves() const { return instance / "game" / "saves"; }
  Status stash() { return server::stash_build_worlds(files, instance, saved); }
  Status restore() { return server::restore_build_worlds(files, instance, saved); }

  // Must stay the first member: the paths below are built from it in order of declaration.
  test_support::TempDir root;
  fs::path map = root / "maps" / "orchid";
  fs::path instance = map / "instances" / "abc";
  // Named after the instance but outside its folder, so the copy survives when the instance is
  // replaced.
  fs::path saved = map / "saved-worlds" / "abc";
  FailingFileOperations files;
};

// WorldTree stays a plain struct so that a test can also build one per case in a loop, without the
// fixture.
class SavedWorlds : public ::testing::Test, public WorldTree {};

TEST_F(SavedWorlds, AStashMovesTheSavesFolderOutAndARestorePutsItBackOverTheShippedWorlds) {
  ASSERT_TRUE(stash());
  EXPECT_FALSE(fs::exists(saves()));
  EXPECT_EQ(read_file(saved / "Mine" / "level.dat"), "player's world");

  // Stands for a new build that arrives with a world of its own while the player's are stashed.
  write_file(saves() / "Shipped" / "level.dat", "shipped");
  ASSERT_TRUE(restore());
  // The restore replaces the folder and does not merge it, so "Shipped" is gone.
  EXPECT_EQ(test_support::list_names(saves()), std::vector<std::string>{"Mine"});
  EXPECT_FALSE(fs::exists(saved));
  EXPECT_TRUE(names_starting(instance, ".tmp").empty());
}

TEST_F(SavedWorlds, NoSavesFolderIsNothingToStashAndMakesNoSavedWorldsFolder) {
  fs::remove_all(saves());
  ASSERT_TRUE(stash());
  EXPECT_FALSE(fs::exists(map / "saved-worlds"));
}

TEST_F(SavedWorlds, ARestoreWithoutASavedCopyTouchesNothingAndMakesNoTemporaryFolder) {
  const std::string before = tree_snapshot(root.path());
  ASSERT_TRUE(restore());
  EXPECT_EQ(tree_snapshot(root.path()), before);
  // Not even a harmless operation was asked for, so the missing copy is noticed before any work
  // begins.
  EXPECT_TRUE(files.calls().empty());
}

TEST_F(SavedWorlds, ARefusedStashMovesNothing) {
  struct Case {
    const char* name;
    std::function<void(WorldTree&)> arrange;
    const char* error;
  };
  // In both link cases the folder is moved away and linked back under its old name. Each path
  // still resolves and the saves can be reached, so only a check for the link itself can refuse.
  const Case cases[] = {
      {"saved copy exists",
       [](WorldTree& t) { write_file(t.saved / "Old" / "level.dat", "older copy"); },
       "Для сборки уже есть сохранённая копия мира."},
      {"instance folder is a link",
       [](WorldTree& t) {
         const fs::path real = t.root / "elsewhere";
         fs::rename(t.instance, real);
         fs::create_directory_symlink(real, t.instance);
       },
       "Нельзя удалить сборку, если её папка является ссылкой."},
      {"game folder is a link holding saves",
       [](WorldTree& t) {
         const fs::path real = t.root / "game-elsewhere";
         fs::rename(t.instance / "game", real);
         fs::create_directory_symlink(real, t.instance / "game");
       },
       "Не удалось безопасно перенести миры сборки."},
  };
  for (const Case& test : cases) {
    WorldTree fresh;
    test.arrange(fresh);
    // Taken after the case has arranged its tree, so the comparison covers the stash alone.
    const std::string before = tree_snapshot(fresh.root.path());
    auto stashed = fresh.stash();
    ASSERT_FALSE(stashed) << test.name;
    EXPECT_EQ(stashed.error().whole(), test.error) << test.name;
    EXPECT_EQ(tree_snapshot(fresh.root.path()), before) << test.name;
  }
}

// Links are refused at the instance and its game folder, not above them, so a player may keep all
// instances elsewhere.
TEST_F(SavedWorlds, AWholeInstancesFolderThatIsALinkIsAllowed) {
  const fs::path real = root / "instances-elsewhere";
  fs::rename(map / "instances", real);
  fs::create_directory_symlink(real, map / "instances");
  ASSERT_TRUE(stash());
  EXPECT_EQ(read_file(saved / "Mine" / "level.dat"), "player's world");
}

TEST_F(SavedWorlds, AFailedStashMoveLeavesTheSavesInTheInstance) {
  files.fail_when(FailingFileOperations::rename_from(saves()));
  auto stashed = stash();
  ASSERT_FALSE(stashed);
  EXPECT_EQ(stashed.error().whole(),
            "Не удалось сохранить миры сборки.: " + FailingFileOperations::refused_text(saves()));
  EXPECT_EQ(read_file(saves() / "Mine" / "level.dat"), "player's world");
}

TEST_F(SavedWorlds, AFailedRestoreKeepsTheSavedCopyAndPutsTheOwnWorldsBack) {
  ASSERT_TRUE(stash());
  write_file(saves() / "Shipped" / "level.dat", "shipped");
  // The restore first sets the build's own worlds aside and then moves the saved copy in. Refusing
  // the second move forces it to undo the first.
  files.fail_when(FailingFileOperations::rename_from(saved));
  auto restored = restore();
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().outermost(), "Не удалось вернуть миры сборки.");
  EXPECT_EQ(read_file(saved / "Mine" / "level.dat"), "player's world");
  EXPECT_EQ(read_file(saves() / "Shipped" / "level.dat"), "shipped");
  // The temporary folder is empty once the own worlds are back, and has to go.
  EXPECT_TRUE(names_starting(instance, ".tmp").empty());
}

TEST_F(SavedWorlds, WhenTheOwnWorldsCannotGoBackEitherTheirFolderIsKeptAndNamed) {
  ASSERT_TRUE(stash());
  write_file(saves() / "Shipped" / "level.dat", "shipped");
  files.fail_when(FailingFileOperations::rename_from(saved));
  // Now the way back is refused too, so the own worlds are stuck in the temporary folder.
  files.fail_when(FailingFileOperations::rename_from_named("default-worlds"));
  auto restored = restore();
  ASSERT_FALSE(restored);
  // Here the temporary folder must not be cleaned up: it holds the only copy of the shipped
  // worlds. The error names its full path so that they can be found.
  const auto kept = names_starting(instance, ".tmp");
  ASSERT_EQ(kept.size(), 1u);
  const fs::path own = instance / kept[0] / "default-worlds";
  EXPECT_EQ(read_file(own / "Shipped" / "level.dat"), "shipped");
  EXPECT_EQ(restored.error().outermost(), "Не удалось вернуть миры сборки. Прежние миры сборки "
                                          "сохранены в папке " + own.string() + ".");
  EXPECT_EQ(read_file(saved / "Mine" / "level.dat"), "player's world");
}

}  // namespace
