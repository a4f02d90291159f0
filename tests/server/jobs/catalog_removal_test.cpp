/*
 * Removes installed catalogue builds through `server::remove_catalog_build` and checks what goes,
 * what stays and which error is given. A removal sets the saves aside in the saved-worlds folder,
 * moves the instance into a ".removed-" folder beside it and then deletes that folder and the
 * cached archive. The next install brings the saved worlds back, which is why several tests run
 * both operations. The refusal tests compare snapshots, since a removal that says no must not have
 * moved anything.
 */
#include "server/jobs/catalog_removal.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "server/catalog_fixture.hpp"
#include "server/jobs/catalog_install.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::CatalogFixture;
using server_test::names_starting;
using server_test::tree_snapshot;
using test_support::FailingFileOperations;
using test_support::read_file;
using test_support::write_file;

class CatalogRemoval : public ::testing::Test {
 protected:
  void install_ok(bool force = false) {
    auto done = server::install_catalog_build(fixture.shared(), "forest", ActivityState::installing,
                                              force);
    ASSERT_TRUE(done) << done.error().whole();
  }
  Status remove() { return server::remove_catalog_build(fixture.state(), "forest"); }
  // Both roads that would replace or drop the instance refuse with `text`.
  void expect_removal_and_reinstall_refused(const std::string& text) {
    // The removal comes first and the reinstall works on the same instance, so a refused removal
    // that changed something would also disturb the second check.
    auto removed = remove();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().whole(), text);
    auto reinstalled =
        server::install_catalog_build(fixture.shared(), "forest", ActivityState::installing, true);
    ASSERT_FALSE(reinstalled);
    EXPECT_EQ(reinstalled.error().whole(), text);
  }
  fs::path instance() const { return fixture.instance("forest", sha); }
  fs::path saves() const { return instance() / "game" / "saves"; }
  fs::path saved() const { return fixture.saved_worlds("forest", sha); }
  fs::path archive() const { return fixture.cached_archive("forest", sha); }
  // Removal folders lie beside the instance, so moving the instance into one is a rename between
  // neighbours.
  std::vector<std::string> removal_folders() const {
    return names_starting(instance().parent_path(), ".removed-");
  }

  // `sha` is initialised by publishing through `fixture`, so the order of these two members is
  // fixed.
  CatalogFixture fixture;
  std::string sha = fixture.publish("forest", {{"saves/Shipped/level.dat", "shipped world"}});
};

TEST_F(CatalogRemoval, AMissingInstanceIsRemovedAlreadyAndItsArchiveStays) {
  // The archive is written by hand without an install, which gives a cached archive with no
  // instance beside it.
  write_file(archive(), "cached");
  ASSERT_TRUE(remove());
  EXPECT_EQ(read_file(archive()), "cached");
}

TEST_F(CatalogRemoval, WithoutTheSiteNothingIsAsked) {
  auto offline = CatalogFixture::without_site();
  auto removed = server::remove_catalog_build(offline->state(), "forest");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().whole(), "Сайт со сборками недоступен.");
  EXPECT_EQ(offline->site_requests(), 0u);
}

TEST_F(CatalogRemoval, AnInstanceWithoutSavesGoesWithItsArchiveAndLeavesNoSavedWorlds) {
  install_ok();
  // With no saves there is nothing to set aside, and an empty saved-worlds folder would count as a
  // saved copy later on, so none may be made.
  fs::remove_all(saves());
  ASSERT_TRUE(remove());
  EXPECT_FALSE(fs::exists(instance()));
  EXPECT_FALSE(fs::exists(archive()));
  EXPECT_FALSE(fs::exists(fixture.map_folder("forest") / "saved-worlds"));
  EXPECT_TRUE(removal_folders().empty());
}

TEST_F(CatalogRemoval, InstallingAgainAfterARemovalGivesThePlayersOldWorlds) {
  install_ok();
  // The missing shipped world shows on the next install whether the saved folder replaced the
  // fresh saves or was merged with them.
  fs::remove_all(saves() / "Shipped");
  write_file(saves() / "Mine" / "level.dat", "player's world");
  ASSERT_TRUE(remove());
  EXPECT_EQ(read_file(saved() / "Mine" / "level.dat"), "player's world");
  install_ok();
  EXPECT_EQ(test_support::list_names(saves()), std::vector<std::string>{"Mine"});
  EXPECT_FALSE(fs::exists(saved()));
}

TEST_F(CatalogRemoval, ALinkInsideTheGameFolderIsRemovedAsALinkAndItsTargetStays) {
  install_ok();
  const fs::path screenshots = fixture.base() / "elsewhere" / "screenshots";
  write_file(screenshots / "shot.png", "picture");
  // The link leads out of the instance. A deletion that followed it would destroy the pictures
  // outside the build.
  fs::create_directory_symlink(screenshots, instance() / "game" / "screenshots");
  ASSERT_TRUE(remove());
  EXPECT_FALSE(fs::exists(instance()));
  EXPECT_EQ(read_file(screenshots / "shot.png"), "picture");
}

TEST_F(CatalogRemoval, AnInstanceFolderThatIsALinkRefusesRemovalAndReinstallWithNothingMoved) {
  install_ok();
  const fs::path real = fixture.base() / "real-instance";
  // The real folder is moved away and a link takes its place, so the path still leads to a
  // complete instance and only its being a link can cause the refusal.
  fs::rename(instance(), real);
  fs::create_directory_symlink(real, instance());
  const std::string before = tree_snapshot(fixture.base());
  const std::string text = "Нельзя удалить сборку, если её папка является ссылкой.";
  expect_removal_and_reinstall_refused(text);
  // The snapshot covers the whole base folder, so the link's target, the archive and the saved
  // worlds are all compared.
  EXPECT_EQ(tree_snapshot(fixture.base()), before);
}

TEST_F(CatalogRemoval, ASavedCopyBlocksReinstallAndRemovalWhileAnInstallWithoutForceRestoresIt) {
  install_ok();
  // A digest has one place for saved worlds. With a copy there already, setting the current saves
  // aside would collide with it, so both operations refuse.
  write_file(saved() / "Old" / "level.dat", "older copy");
  const std::string text = "Для сборки уже есть сохранённая копия мира.";
  expect_removal_and_reinstall_refused(text);
  EXPECT_EQ(test_support::list_names(saves()), std::vector<std::string>{"Shipped"});

  // An install without force moves no saves out. It puts the saved copy in place of the current
  // saves, which also clears the way for later removals.
  install_ok();
  EXPECT_EQ(test_support::list_names(saves()), std::vector<std::string>{"Old"});
  EXPECT_FALSE(fs::exists(saved()));
}

TEST_F(CatalogRemoval, AnInstanceThatCannotBeMovedAwayStaysWithItsWorlds) {
  install_ok();
  const std::string before = tree_snapshot(instance());
  fixture.files.fail_when(FailingFileOperations::rename_from(instance()));
  auto removed = remove();
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().whole(),
            "Не удалось удалить сборку. Закройте Minecraft и повторите.: " +
                FailingFileOperations::refused_text(instance()));
  EXPECT_EQ(tree_snapshot(instance()), before);
  // The saves were not left in the saved-worlds folder, and the archive is still there: a refused
  // move ends the removal with everything in its old place.
  EXPECT_FALSE(fs::exists(saved()));
  EXPECT_TRUE(removal_folders().empty());
  EXPECT_TRUE(fs::exists(archive()));
}

TEST_F(CatalogRemoval, AnArchiveThatCannotBeDeletedFailsWithTheInstanceGoneAndWorldsKept) {
  install_ok();
  // Only the deletion of single files is refused, which strikes the archive; whole folders can
  // still be deleted.
  fixture.files.fail_when(FailingFileOperations::of_kind(test_support::FileCall::Kind::remove_file));
  auto removed = remove();
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().whole(), "Не удалось удалить скачанный архив сборки.: " +
                                         FailingFileOperations::refused_text(archive()));
  EXPECT_FALSE(fs::exists(instance()));
  EXPECT_TRUE(removal_folders().empty());
  // The worlds are out of the instance before its files are deleted, so a failure at the archive
  // cannot cost them.
  EXPECT_EQ(read_file(saved() / "Shipped" / "level.dat"), "shipped world");
}

TEST_F(CatalogRemoval, FilesThatCannotBeDeletedStayInTheRemovalFolder) {
  install_ok();
  // The opposite failure to the test before: whole folders cannot be deleted, single files can.
  // Taken together, the two show that a failure of one deletion does not stop the other.
  fixture.files.fail_when(FailingFileOperations::of_kind(test_support::FileCall::Kind::remove_tree));
  auto removed = remove();
  ASSERT_FALSE(removed);
  const auto left = removal_folders();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(removed.error().whole(),
            "Не удалось удалить файлы сборки.: " +
                FailingFileOperations::refused_text(instance().parent_path() / left[0]));
  // The instance sits one level down, in a subfolder named "instance", and is still complete
  // because the refused deletion took nothing.
  EXPECT_TRUE(fs::is_regular_file(instance().parent_path() / left[0] / "instance" / "build.json"));
  EXPECT_FALSE(fs::exists(archive()));
}

}  // namespace
