/*
 * Installs a published catalogue build through `server::install_catalog_build` and checks the
 * files on disk, the requests that reached the fake site and the exact error text. The tests share
 * one published build of "forest" and its digest `sha`, from which the instance, archive and
 * saved-worlds paths are worked out. A forced install builds a fresh copy in a staging folder,
 * prepares it there and then swaps it with the live instance, so the failure tests break one step
 * of that chain and compare tree snapshots. File failures are switched on through `fixture.files`
 * after the first install, which has to succeed before there is anything to protect.
 */
#include "server/jobs/catalog_install.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/catalog_fixture.hpp"
#include "pack/installed.hpp"
#include "storage/json_store.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::CatalogFixture;
using server_test::kForgeVersion;
using server_test::names_starting;
using server_test::tree_snapshot;
using test_support::FailingFileOperations;
using test_support::FakeReply;
using test_support::read_file;
using test_support::write_file;
using test_support::ZipItem;

// A text with the random characters of a staging folder's name as XXXXXX.
std::string without_staging_name(std::string text) {
  // ".setup-" is seven characters long, so `at + 7` is the first random character and six are
  // replaced: "maps/.setup-a1B2c3/x" becomes "maps/.setup-XXXXXX/x". Only the first occurrence
  // changes, and a text without the marker comes back as it was.
  const std::size_t at = text.find(".setup-");
  if (at != std::string::npos) text.replace(at + 7, 6, "XXXXXX");
  return text;
}

// The shipped world and the config file have separate fates in a reinstall: the first may give way
// to the player's saves, the second has to come from the archive again.
const std::vector<ZipItem> kFirstBuild{{"saves/Shipped/level.dat", "shipped world"},
                                       {"config/map.txt", "first"}};

// Members are initialised in declaration order, and the initialiser of `sha` publishes through
// `fixture`, so `fixture` has to stay above it.
class CatalogInstall : public ::testing::Test {
 protected:
  // Without `force` an instance already on disk is reused; with it the instance is replaced.
  // `stage` is the activity state under which progress is reported.
  Result<server::PreparedInstance> install(bool force = false,
                                           ActivityState stage = ActivityState::installing) {
    return server::install_catalog_build(fixture.shared(), "forest", stage, force);
  }
  // An ASSERT macro needs a function returning void, and on failure it leaves only this helper;
  // the calling test goes on.
  void install_ok(bool force = false) {
    auto done = install(force);
    ASSERT_TRUE(done) << done.error().whole();
  }
  // The path is built from the current `sha` at each call. A test that publishes again and
  // reassigns `sha` gets the new instance from here and has to keep the old digest itself.
  fs::path instance() const { return fixture.instance("forest", sha); }
  fs::path saves() const { return instance() / "game" / "saves"; }
  std::vector<std::string> staging_folders() const {
    return names_starting(fixture.map_folder("forest"), ".setup-");
  }
  // The player's own world beside the shipped one.
  void play_a_world() const { write_file(saves() / "Mine" / "level.dat", "player's world"); }

  // An instance of the older layout under the base folder's `instances`.
  fs::path older_instance(bool with_description) const {
    // The older layout names the folder by digest alone, without the map, so only the digest can
    // link it to a catalogue build.
    const fs::path older = fixture.base() / "instances" / sha;
    write_file(older / "game" / "config" / "map.txt", "older");
    if (with_description) {
      // The record carries the same digest as the published build, which lets the install
      // recognise the folder as that build.
      pack::Installed record{sha, {"Карта forest", kForgeVersion}, 0, 0, 0, 0};
      EXPECT_TRUE(storage::save_json_file(older / "build.json", std::optional(record)));
    }
    return older;
  }

  CatalogFixture fixture;
  std::string sha = fixture.publish("forest", kFirstBuild, 7);
};

TEST_F(CatalogInstall, WithoutTheSiteNothingIsAsked) {
  auto offline = CatalogFixture::without_site();
  auto done = server::install_catalog_build(offline->shared(), "forest", ActivityState::installing,
                                            false);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().whole(), "Сайт со сборками недоступен.");
  EXPECT_EQ(offline->site_requests(), 0u);
  // Not even the maps folder may be left behind by an install that could not start.
  EXPECT_FALSE(fs::exists(offline->base() / "maps"));
}

TEST_F(CatalogInstall, AFirstInstallDownloadsUnpacksAndPreparesUnderTheCallersStage) {
  std::mutex mutex;
  std::vector<server::Activity> seen;
  // The watcher and the checks below share `seen`, so both take the mutex.
  fixture.state().activity.watch([&](const server::Activity& now) {
    std::lock_guard lock(mutex);
    seen.push_back(now);
  });
  // `starting` differs from the helper's default, so a step that reported a fixed `installing`
  // would be caught by the loop over the reports.
  auto done = install(false, ActivityState::starting);
  ASSERT_TRUE(done) << done.error().whole();
  EXPECT_EQ(done->game_dir, instance() / "game");
  EXPECT_EQ(done->profile, kForgeVersion);
  // The 7 is the revision given to `publish` in the fixture class.
  EXPECT_EQ(done->revision, 7u);
  EXPECT_EQ(read_file(instance() / "game/config/map.txt"), "first");
  EXPECT_TRUE(fs::is_regular_file(instance() / "catalog-ready"));
  EXPECT_EQ(read_file(fixture.cached_archive("forest", sha)), fixture.archive_bytes(sha));
  EXPECT_TRUE(staging_folders().empty());

  std::lock_guard lock(mutex);
  for (const auto& report : seen) EXPECT_EQ(report.state, ActivityState::starting) << report.message;
  // Gives the index of the first report with this message and progress, or `seen.size()` when
  // there is none. That is why the comparisons with the size below also prove that the report
  // exists.
  const auto at = [&](const std::string& message, int progress) {
    return std::ranges::find_if(seen, [&](const server::Activity& report) {
             return report.message == message && report.progress == progress;
           }) - seen.begin();
  };
  const auto downloaded = at("Скачиваем карту с Torvish", 100);
  const auto checking = at("Проверяем архив", 5);
  const auto skins = at("Подготавливаем TorvishSkins", 95);
  ASSERT_LT(downloaded, static_cast<long>(seen.size()));
  // Neighbouring indexes mean that nothing is reported between the end of the download and the
  // start of the archive check.
  EXPECT_EQ(checking, downloaded + 1);
  EXPECT_LT(checking, skins);
  EXPECT_LT(skins, static_cast<long>(seen.size()));
}

TEST_F(CatalogInstall, TheUnpackTakesTheDigestTheDownloadCheckedInsteadOfReadingTheArchive) {
  install_ok();
  install_ok(true);  // from the cached archive
  // One request for two installs shows that the second took the cached archive. The digest counter
  // staying at zero then covers both roads, fresh download and cache.
  EXPECT_EQ(fixture.archive_requests(), 1u);
  EXPECT_TRUE(fs::is_regular_file(instance() / "build.json"));
  EXPECT_EQ(fixture.unpack_digest_bytes(), 0u);
}

TEST_F(CatalogInstall, AnInstanceThereIsReusedWithoutItsArchiveAndGetsItsSavedWorldsBack) {
  install_ok();
  // With the archive gone, a reuse that needed it would have to download again and show up as a
  // second archive request.
  fs::remove(fixture.cached_archive("forest", sha));
  write_file(fixture.saved_worlds("forest", sha) / "Mine" / "level.dat", "player's world");
  install_ok();
  EXPECT_EQ(fixture.archive_requests(), 1u);
  // The description is asked for on both installs, even when the instance is already there, since
  // it tells which digest is current.
  EXPECT_EQ(fixture.description_requests("forest"), 2u);
  // The saved folder takes the place of the whole saves folder and is not merged into it, so the
  // shipped world is gone.
  EXPECT_EQ(test_support::list_names(saves()), std::vector<std::string>{"Mine"});
  EXPECT_FALSE(fs::exists(fixture.map_folder("forest") / "saved-worlds" / sha));
}

TEST_F(CatalogInstall, AReinstallUsesTheCachedArchiveAndKeepsThePlayersWorlds) {
  install_ok();
  play_a_world();
  // The edit tells the two halves apart: game files go back to the archive's content while the
  // saves stay the player's.
  write_file(instance() / "game/config/map.txt", "edited");
  install_ok(true);
  EXPECT_EQ(fixture.archive_requests(), 1u);
  EXPECT_EQ(fixture.description_requests("forest"), 2u);
  EXPECT_EQ(read_file(instance() / "game/config/map.txt"), "first");
  // The player's saves folder (the shipped world they played in, and their own) replaces the
  // fresh copy's.
  EXPECT_EQ(test_support::list_names(saves()), (std::vector<std::string>{"Mine", "Shipped"}));
  EXPECT_TRUE(staging_folders().empty());
  EXPECT_FALSE(fs::exists(fixture.map_folder("forest") / "saved-worlds" / sha));
}

TEST_F(CatalogInstall, AReinstallReplacesTheShippedWorldsByThePlayersSavesFolder) {
  install_ok();
  // With the shipped world deleted by the player, a merge would bring it back from the fresh copy;
  // a replacement leaves only "Mine".
  fs::remove_all(saves() / "Shipped");
  play_a_world();
  install_ok(true);
  EXPECT_EQ(test_support::list_names(saves()), std::vector<std::string>{"Mine"});
}

TEST_F(CatalogInstall, AnUpdateMakesTheNewDigestsInstanceBesideTheOldOne) {
  install_ok();
  play_a_world();
  const std::string old_sha = sha;
  // Taken before the new digest is published, because afterwards `instance()` points at another
  // folder.
  const std::string before = tree_snapshot(instance());
  sha = fixture.publish("forest", {{"config/map.txt", "second"}});
  install_ok();
  EXPECT_EQ(read_file(instance() / "game/config/map.txt"), "second");
  EXPECT_EQ(tree_snapshot(fixture.instance("forest", old_sha)), before);
  EXPECT_TRUE(fs::exists(fixture.cached_archive("forest", old_sha)));
}

TEST_F(CatalogInstall, AnOlderLayoutFolderWithItsDescriptionIsMovedNotDownloaded) {
  const fs::path older = older_instance(true);
  install_ok();
  // No archive request, together with the text "older" in the config file, shows that the folder
  // itself was moved. The marker file shows that it still went through preparation.
  EXPECT_EQ(fixture.archive_requests(), 0u);
  EXPECT_FALSE(fs::exists(older));
  EXPECT_EQ(read_file(instance() / "game/config/map.txt"), "older");
  EXPECT_TRUE(fs::is_regular_file(instance() / "catalog-ready"));
}

TEST_F(CatalogInstall, AnOlderLayoutFolderWithoutADescriptionIsIgnored) {
  const fs::path older = older_instance(false);
  install_ok();
  EXPECT_EQ(fixture.archive_requests(), 1u);
  // Without build.json the folder cannot be matched to the build, so it stays in place and the
  // archive is downloaded.
  EXPECT_EQ(read_file(older / "game/config/map.txt"), "older");
  EXPECT_EQ(read_file(instance() / "game/config/map.txt"), "first");
}

TEST_F(CatalogInstall, TheActiveBuildsOwnInstanceIsNeverTakenForAnOlderLayoutFolder) {
  const fs::path older = older_instance(true);
  const std::string before = tree_snapshot(older);
  // Once the active build's record has this digest, the folder under `instances` belongs to that
  // build. Moving it would take the active build's files away, so the catalogue has to make its
  // own copy.
  fixture.state().active_build.with([&](std::optional<pack::Installed>& active) {
    active = pack::Installed{sha, {"Карта forest", kForgeVersion}, 0, 0, 0, 0};
  });
  install_ok();
  EXPECT_EQ(fixture.archive_requests(), 1u);
  EXPECT_EQ(tree_snapshot(older), before);
  EXPECT_EQ(read_file(instance() / "game/config/map.txt"), "first");
}

TEST_F(CatalogInstall, AFailedOlderLayoutMoveLeavesTheFolderWhereItWas) {
  const fs::path older = older_instance(true);
  fixture.files.fail_when(FailingFileOperations::rename_from(older));
  auto done = install();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().whole(), "Закройте Minecraft, чтобы перенести сборку.: " +
                                      FailingFileOperations::refused_text(older));
  EXPECT_TRUE(fs::is_regular_file(older / "build.json"));
  // No half-made instance may remain, or the next install could take it for a finished one and
  // leave the older folder unused.
  EXPECT_FALSE(fs::exists(instance()));
}

TEST_F(CatalogInstall, AFailedStagedPreparationLeavesTheLiveInstanceAsItWas) {
  install_ok();
  play_a_world();
  const std::string before = tree_snapshot(instance());
  // Preparation asks for this version list, so the error strikes in the staging folder, after
  // unpacking and before the swap. It is set after the first install, which needs the normal
  // reply.
  fixture.modrinth.set_version_list(FakeReply::json(500, "{}"));
  auto done = install(true);
  ASSERT_FALSE(done);
  EXPECT_EQ(tree_snapshot(instance()), before);
  EXPECT_TRUE(staging_folders().empty());
  // The worlds are set aside only after the new copy is prepared, so a failed preparation does not
  // even create the folder for them.
  EXPECT_FALSE(fs::exists(fixture.map_folder("forest") / "saved-worlds"));
}

// The roads of a swap on which the system refuses a rename and the
// replaced instance can go back.
TEST_F(CatalogInstall, ARefusedSwapKeepsTheLiveInstanceAndItsWorlds) {
  install_ok();
  play_a_world();
  const std::string before = tree_snapshot(instance());
  struct Case {
    const char* name;
    FailingFileOperations::Rule rule;
    std::string error;  // the staging folder's random characters as XXXXXX
  };
  const Case cases[] = {
      {"the live instance cannot be parked", FailingFileOperations::rename_from(instance()),
       "Не удалось заменить сборку. Закройте Minecraft и повторите.: " +
           FailingFileOperations::refused_text(instance())},
      {"the new instance cannot be moved into place",
       [&](const test_support::FileCall& call) {
         // The rule for renames into the live path would also refuse putting the parked instance
         // back. The parked copy is called "previous" and the new one is named by its digest, so
         // the filename test refuses the new copy alone and lets the return succeed.
         return FailingFileOperations::rename_to(instance())(call) && call.from.filename() == sha;
       },
       "Не удалось сохранить новую сборку.: " +
           FailingFileOperations::refused_text(fixture.map_folder("forest") / ".setup-XXXXXX" /
                                               "instances" / sha)},
  };
  for (const Case& test : cases) {
    // Drops the rule of the case before, which would otherwise still be in force. The cases can
    // share one instance because each has to leave it as it was.
    fixture.files.clear_failures();
    fixture.files.fail_when(test.rule);
    auto done = install(true);
    ASSERT_FALSE(done) << test.name;
    EXPECT_EQ(without_staging_name(done.error().whole()), test.error) << test.name;
    EXPECT_EQ(tree_snapshot(instance()), before) << test.name;
    EXPECT_TRUE(staging_folders().empty()) << test.name;
    EXPECT_FALSE(fs::exists(fixture.saved_worlds("forest", sha))) << test.name;
  }
}

TEST_F(CatalogInstall, AReplacedInstanceThatCannotGoBackIsKeptAndNamed) {
  install_ok();
  play_a_world();
  // Here both renames into the live path are refused, the new copy's and then the return of the
  // old one. The staging folder now holds the only copy of the replaced instance, so it has to
  // survive and be named in the error.
  fixture.files.fail_when(FailingFileOperations::rename_to(instance()));
  auto done = install(true);
  ASSERT_FALSE(done);
  const auto staging = staging_folders();
  // The size has to be checked with ASSERT, since `staging[0]` is read next.
  ASSERT_EQ(staging.size(), 1u);
  const fs::path previous = fixture.map_folder("forest") / staging[0] / "previous";
  EXPECT_EQ(
      done.error().whole(),
      "Не удалось сохранить новую сборку. Прежняя сборка сохранена в папке " + previous.string() +
          ".: " + FailingFileOperations::refused_text(previous.parent_path() / "instances" / sha));
  // The parked instance without its saves, which wait in the saved-worlds folder.
  EXPECT_TRUE(fs::is_regular_file(previous / "catalog-ready"));
  EXPECT_FALSE(fs::exists(previous / "game" / "saves"));
  EXPECT_EQ(read_file(fixture.saved_worlds("forest", sha) / "Mine" / "level.dat"),
            "player's world");
  EXPECT_FALSE(fs::exists(instance()));
}

}  // namespace
