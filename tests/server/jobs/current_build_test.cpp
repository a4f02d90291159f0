/*
 * Follows the current build from the site or a local archive to an unpacked instance and the
 * active-build record, then checks the functions that read this record. The `CurrentBuild` helper
 * joins a fake site to a real local service and counts downloads and the bytes hashed by the
 * import. `run` calls the install job directly and reads the status at once, while the tests of
 * `start_build_job` wait for the background job to settle. That function also picks the source, so
 * the tests of the archive setting go through it.
 */
#include "server/jobs/current_build.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "server/launch_recorder.hpp"
#include "server/local_service.hpp"
#include "pack/installed.hpp"
#include "platform/digest.hpp"
#include "server/jobs/active_build_readers.hpp"
#include "storage/json_store.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::LocalService;
using server_test::ServiceOptions;
using test_support::read_file;
using test_support::write_file;

// The name is pasted into the JSON as it is, so it must not contain quotes or backslashes.
// Different names give different bytes and so different digests, which tells the site's build from
// a local one.
std::string build_archive(std::string name) {
  return test_support::zip_bytes(
      {{.name = "harbor.json", .bytes = R"({"name":")" + name + R"(","version":"1.20.1"})"},
       {.name = "mods/a.jar", .bytes = "jar of " + name}});
}

// The site publishing one current build, and a launcher that installs it.
class CurrentBuild {
 public:
  // `sha256_` is the digest of `archive_`, and `options` uses the site and the counter, so the
  // initialisers rely on the order of the members below.
  explicit CurrentBuild(bool managed = false)
      : archive_(build_archive("Сборка")),
        sha256_(platform::hex_digest(platform::DigestKind::sha256, archive_)),
        service_(options(managed)) {
    site_.set_current_build({{"sha256", sha256_}, {"bytes", archive_.size()}, {"revision", 4}});
    site_.script("GET", "/packs/" + sha256_ + ".zip",
                 test_support::FakeReply::bytes(archive_, "application/zip"));
  }

  test_support::FakeSite& site() { return site_; }
  LocalService& service() { return service_; }
  server::AppState& state() { return service_.state(); }
  const std::string& sha256() const { return sha256_; }
  // Instances go under the managed folder when there is one and under the data folder otherwise;
  // the active-build record is in the data folder in both layouts.
  fs::path base() { return service_.state().managed_dir.value_or(service_.data_dir()); }
  fs::path instance() { return base() / "instances" / sha256_; }
  fs::path active_file() const { return service_.data_dir() / "active-build.json"; }
  std::size_t downloads() const { return site_.requests_to("/packs/" + sha256_ + ".zip").size(); }
  // Bytes of archives that the import read from the disk for their digest.
  std::uint64_t digested_bytes() const { return *digested_; }

  // The job runs on the calling thread, so the status is final when it returns. The line has the
  // form "done message (100)": state, message, progress.
  std::string run(bool automatic = false) {
    server::run_install_job(service_.shared_state(), std::nullopt, automatic);
    return server_test::activity_line(state());
  }
  // Copies the id out while the record is held by `with`, so no reference to the shared record
  // leaves the callback.
  std::optional<std::string> active_id() {
    return state().active_build.with(
        [](const std::optional<pack::Installed>& active) -> std::optional<std::string> {
          if (!active) return std::nullopt;
          return active->id;
        });
  }

 private:
  ServiceOptions options(bool managed) {
    ServiceOptions options;
    options.managed = managed;
    options.site = site_.client();
    // The hook keeps its own share of the counter, so it stays valid independently of this object.
    options.jobs.unpack.on_digest_read = [counter = digested_](std::size_t bytes) {
      *counter += bytes;
    };
    return options;
  }

  // The service is declared last because its options need the site's client and the counter. It is
  // also destroyed first, while the fake site it talks to still exists.
  test_support::FakeSite site_;
  std::string archive_;
  std::string sha256_;
  // Atomic because a background job may add to it while the test thread reads.
  std::shared_ptr<std::atomic<std::uint64_t>> digested_ =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  LocalService service_;
};

TEST(CurrentBuild, NothingPublishedIsAnErrorOnlyWhenThePageAsked) {
  for (const bool automatic : {false, true}) {
    CurrentBuild build;
    build.site().set_current_build(nullptr);
    // An automatic run stays silent: the state remains idle with an empty message, hence the two
    // spaces before the progress.
    EXPECT_EQ(build.run(automatic),
              automatic ? "idle  (0)" : "error Сборка пока не опубликована. (0)");
    EXPECT_FALSE(build.active_id());
  }
}

TEST(CurrentBuild, TheSitesBuildIsDownloadedUnpackedAndMadeActive) {
  CurrentBuild build;
  EXPECT_EQ(build.run(), "done Сборка установлена (100)");
  EXPECT_EQ(build.active_id(), build.sha256());
  EXPECT_TRUE(fs::is_regular_file(build.instance() / "game" / "mods" / "a.jar"));
  // Read back from the disk, so the record is proved to be saved and not only held in memory.
  auto stored = storage::load_json_file<std::optional<pack::Installed>>(build.active_file());
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->id, build.sha256());
  EXPECT_EQ((*stored)->build.name, "Сборка");
  EXPECT_EQ(build.downloads(), 1u);
}

TEST(CurrentBuild, AnActiveBuildThatIsCurrentIsNeitherDownloadedNorWritten) {
  CurrentBuild build;
  ASSERT_EQ(build.run(), "done Сборка установлена (100)");
  // A form the launcher never writes shows whether the file was rewritten.
  const std::string marker = read_file(build.active_file()) + "\n\n";
  // Trailing newlines keep the JSON valid, and a rewrite by the launcher would drop them.
  write_file(build.active_file(), marker);
  EXPECT_EQ(build.run(), "done Сборка установлена (100)");
  EXPECT_EQ(build.downloads(), 1u);
  EXPECT_EQ(read_file(build.active_file()), marker);
}

TEST(CurrentBuild, ADeletedInstanceComesBackFromTheCachedArchive) {
  CurrentBuild build;
  ASSERT_EQ(build.run(), "done Сборка установлена (100)");
  fs::remove_all(build.instance());
  // The record has to go as well, so that this run starts with neither an instance nor a saved
  // choice on the disk and has to restore both.
  fs::remove(build.active_file());
  EXPECT_EQ(build.run(), "done Сборка установлена (100)");
  // Still the one download of the first run, so the second unpack took the archive from the cache.
  EXPECT_EQ(build.downloads(), 1u);
  EXPECT_TRUE(fs::is_directory(build.instance() / "game"));
  EXPECT_TRUE(fs::is_regular_file(build.active_file()));
}

TEST(CurrentBuild, AnInstanceWithoutItsGameFolderIsRefused) {
  CurrentBuild build;
  ASSERT_EQ(build.run(), "done Сборка установлена (100)");
  // The instance folder and its description stay, so the build looks present but is incomplete. It
  // has to end in an error and not pass as installed.
  fs::remove_all(build.instance() / "game");
  const std::string status = build.run();
  EXPECT_TRUE(status.starts_with("error ")) << status;
  EXPECT_TRUE(status.ends_with("(0)")) << status;
}

TEST(CurrentBuild, AFailedSaveOfTheActiveBuildKeepsTheOldRecord) {
  CurrentBuild build;
  const pack::Installed old{.id = std::string(64, 'a'), .build = {.name = "Старая", .version = "1.19.2"}};
  // Only the record in memory is set. It differs from the site's build, so the job has to install
  // and then try to save.
  build.state().active_build.with([&](auto& active) { active = old; });
  // A folder with something in it cannot be replaced by the saved file.
  write_file(build.active_file() / "keep", "x");
  const std::string status = build.run();
  EXPECT_TRUE(status.starts_with("error ")) << status;
  // The record in memory changes only after the file is saved; otherwise memory and disk would
  // name different builds after this failure.
  EXPECT_EQ(build.active_id(), old.id);
  // The unpacked instance is kept, as the failure concerns the record alone.
  EXPECT_TRUE(fs::is_directory(build.instance() / "game"));
}

TEST(CurrentBuild, TheManagedLayoutIgnoresTheSettingsArchive) {
  CurrentBuild build(/*managed=*/true);
  const fs::path local = build.service().data_dir() / "local.zip";
  write_file(local, build_archive("Локальная"));
  // The archive exists and is a valid build, so only the managed layout can be the reason for
  // passing it over.
  build.state().settings.with([&](settings::Settings& s) { s.archive = local; });
  ASSERT_TRUE(server::start_build_job(build.service().shared_state(), false));
  EXPECT_EQ(server_test::settled_activity(build.state()).message, "Сборка установлена");
  EXPECT_EQ(build.active_id(), build.sha256());
  EXPECT_EQ(build.downloads(), 1u);
}

TEST(CurrentBuild, WithoutAManagedFolderTheSettingsArchiveIsImportedEveryTime) {
  CurrentBuild build;
  const std::string local_bytes = build_archive("Локальная");
  const fs::path local = build.service().data_dir() / "local.zip";
  write_file(local, local_bytes);
  build.state().settings.with([&](settings::Settings& s) { s.archive = local; });
  // A local build has no published digest, so its id is the hash of the archive's own bytes.
  const std::string local_id = platform::hex_digest(platform::DigestKind::sha256, local_bytes);
  for (int run = 0; run < 2; ++run) {
    // On the first pass there is no file and the call does nothing. On the second it removes the
    // saved record, so finding the file again proves that the import ran a second time.
    fs::remove(build.active_file());
    ASSERT_TRUE(server::start_build_job(build.service().shared_state(), false));
    EXPECT_EQ(server_test::settled_activity(build.state()).message, "Сборка установлена");
    EXPECT_EQ(build.active_id(), local_id);
    EXPECT_TRUE(fs::is_regular_file(build.active_file())) << run;
  }
  // The site does have a build to offer, but a set archive keeps it from being asked.
  EXPECT_TRUE(build.site().requests_to("/api/builds/current").empty());
}

TEST(CurrentBuild, OnlyALocalArchiveIsReadForItsDigest) {
  CurrentBuild build;
  ASSERT_EQ(build.run(), "done Сборка установлена (100)");
  // The active record still names this build, but without its folder the job has to unpack again.
  fs::remove_all(build.instance());
  ASSERT_EQ(build.run(), "done Сборка установлена (100)");  // from the cached archive
  EXPECT_EQ(build.downloads(), 1u);
  EXPECT_EQ(build.active_id(), build.sha256());
  // A downloaded archive and a cached one both come with a known digest, so neither unpack has to
  // hash the file.
  EXPECT_EQ(build.digested_bytes(), 0u);

  const std::string local_bytes = build_archive("Локальная");
  const fs::path local = build.service().data_dir() / "local.zip";
  write_file(local, local_bytes);
  build.state().settings.with([&](settings::Settings& s) { s.archive = local; });
  ASSERT_TRUE(server::start_build_job(build.service().shared_state(), false));
  EXPECT_EQ(server_test::settled_activity(build.state()).message, "Сборка установлена");
  EXPECT_EQ(build.active_id(), platform::hex_digest(platform::DigestKind::sha256, local_bytes));
  // Exactly the archive's size: it was read once for its digest, and the two site installs before
  // added nothing.
  EXPECT_EQ(build.digested_bytes(), local_bytes.size());
}

TEST(CurrentBuild, WithoutArchiveAndSiteTheStartIsRefusedAndTheStatusKept) {
  LocalService service(ServiceOptions{}.without_managed_folder());
  // A refused start must leave the last message on the page, so one is set beforehand.
  server::set_activity(service.state().activity, ActivityState::done, "Minecraft закрыт", 100);
  auto started = server::start_build_job(service.shared_state(), false);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().whole(), "Сайт со сборками недоступен.");
  EXPECT_EQ(server_test::activity_line(service.state()), "done Minecraft закрыт (100)");
}

TEST(CurrentBuild, ASecondStartWhileOneRunsIsRefused) {
  CurrentBuild build;
  // No job is really running. The busy state alone makes the start refuse.
  server::set_activity(build.state().activity, ActivityState::installing, "Проверяем сборку", 0);
  auto started = server::start_build_job(build.service().shared_state(), false);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().whole(), server::kBusyText);
}

TEST(ActiveBuildReaders, AGameFolderCountsOnlyWhenBuilt) {
  struct Case {
    std::string name;
    bool active;
    // Tells what lies at the game folder's path; an empty text means nothing is created there.
    std::string game;  // "", "folder", "file", "link"
    bool shown;
  };
  const std::vector<Case> cases = {
      {"no active build", false, "", false},
      {"its game folder missing", true, "", false},
      {"its game folder a file", true, "file", false},
      {"its game folder a link", true, "link", false},
      {"its game folder built", true, "folder", true},
  };
  for (const Case& c : cases) {
    // A new service for each case, so no folder or record carries over from the one before.
    LocalService service(ServiceOptions{}.without_managed_folder());
    const pack::Installed build{.id = std::string(64, 'b'), .build = {.name = "Б", .version = "1.20.1"}};
    const fs::path game = service.data_dir() / "instances" / build.id / "game";
    if (c.game == "folder") fs::create_directories(game);
    if (c.game == "file") write_file(game, "x");
    if (c.game == "link") {
      fs::create_directories(service.data_dir() / "elsewhere");
      fs::create_directories(game.parent_path());
      // The target is a real folder, so a check that follows links would count this as built. The
      // case makes sure that the link itself is looked at.
      fs::create_directory_symlink(service.data_dir() / "elsewhere", game);
    }
    if (c.active) service.state().active_build.with([&](auto& active) { active = build; });
    const std::optional<pack::Installed> copy =
        c.active ? std::optional(build) : std::nullopt;
    EXPECT_EQ(server::existing_active_build(copy, service.state()).has_value(), c.shown) << c.name;
    // This answer depends on the disk alone: with no active build the folder is still reported as
    // missing.
    EXPECT_EQ(server::instance_missing(service.state(), build), c.game != "folder") << c.name;
    // Without a usable game folder the reader falls back to the data folder, so callers get a path
    // in each of these cases.
    EXPECT_EQ(server::current_game_dir(service.state()), c.shown ? game : service.data_dir())
        << c.name;
  }
}

}  // namespace
