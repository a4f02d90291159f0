/*
 * Drives server::start_map_launch for a world of a chosen map folder and checks what each outcome
 * leaves on disk and in the activity. The MapPlay fixture sets up a service, a folder with one
 * world, a maps.json and one installed version in temporary folders, while LaunchRecorder supplies
 * the launch services and notes how they are called. The job body runs on the calling thread, so
 * the checks need no waiting. A request that is refused shows in the returned Status, whereas a
 * failure inside the job leaves that Status successful and shows only in the activity.
 */
#include "server/jobs/map_play_job.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/launch_recorder.hpp"
#include "server/local_service.hpp"
#include "platform/channel.hpp"
#include "server/state/activity_setters.hpp"
#include "storage/json.hpp"
#include "support/temp_dir.hpp"
#include "user_maps/map_entry.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::LaunchRecorder;
using server_test::LocalService;
using server_test::ServiceOptions;
using test_support::write_file;

// Runs the job on the calling thread, so that it has ended when the start
// returns.
Status run_here(std::function<void()> body) {
  body();
  // The empty Status says that the job could be started, not that it went well.
  return {};
}

// The folder and both files carry the id, as in versions/1.20.1/1.20.1.json. The id is pasted into
// the JSON as it is, so it must not hold characters that need escaping.
void install_version(const fs::path& minecraft, const std::string& id) {
  const fs::path folder = minecraft / "versions" / id;
  write_file(folder / (id + ".json"),
             R"({"id":")" + id + R"(","mainClass":"Main","minecraftArguments":"--demo"})");
  write_file(folder / (id + ".jar"), "jar");
}

// A map folder with the world "Остров", chosen in maps.json.
class MapPlay {
 public:
  explicit MapPlay(ServiceOptions options = {}) : service_(std::move(options)) {
    // Without a managed folder the default Minecraft folder is the user's
    // own; the test keeps to its data folder.
    service_.state().settings.with([&](settings::Settings& settings) {
      settings.minecraft = service_.data_dir() / "minecraft";
    });
    write_file(world() / "level.dat", "level");
    write_file(world() / "region" / "r.0.0.mca", "chunks");
    // The path goes through a JSON dump to be quoted and escaped. The remembered version, 1.7.10,
    // differs from the one installed below, so a test can tell whether a launch has replaced it.
    write_preferences(R"({"folder":)" + storage::JsonValue(maps_.path().string()).dump() +
                      R"(,"version":"1.7.10"})");
    // Has to come after the settings change above, or the version would go to the default
    // Minecraft folder.
    install_version(service_.state().settings.copy().minecraft, "1.20.1");
  }

  LocalService& service() { return service_; }
  fs::path world() const { return maps_ / "Остров"; }
  // The id is derived from the canonical path, and fs::canonical throws for a missing path, so the
  // world folder must still exist when this is called. The cases below therefore remove level.dat
  // or rewrite maps.json but keep the folder.
  std::string id() const { return user_maps::map_id_of(fs::canonical(world())); }
  fs::path preferences() const { return service_.data_dir() / "maps.json"; }
  void write_preferences(const std::string& text) { write_file(preferences(), text); }

  Status start(LaunchRecorder& recorder, std::string id, std::string version) {
    return server::start_map_launch(service_.shared_state(), "Steve",
                                    {.id = std::move(id), .version = std::move(version)},
                                    recorder.services(), run_here);
  }
  // One line made of state, message and progress, as in "done Minecraft закрыт (100)". With no
  // message two spaces meet, which gives "idle  (0)".
  std::string activity() { return server_test::activity_line(service_.state()); }
  // The library entry the last launch ran in.
  fs::path launched_entry(const LaunchRecorder& recorder) const {
    // The natives folder lies directly in the entry, so its parent is the entry. If no launch was
    // recorded the result is an empty path, which fails a comparison instead of throwing.
    return recorder.natives().value_or(fs::path()).parent_path();
  }

 private:
  // Members are destroyed in reverse order, so the service is gone before the map folder it was
  // pointed at is deleted.
  test_support::TempDir maps_;
  LocalService service_;
};

TEST(MapPlay, ARequestThatDoesNotFitChangesNothing) {
  struct Case {
    std::string name;
    std::function<void(MapPlay&)> prepare;
    // A function and not a string, because the id depends on the temporary path of the fixture
    // made for the case.
    std::function<std::string(const MapPlay&)> id;
    std::string version;
    std::string error;
  };
  const auto own_id = [](const MapPlay& play) { return play.id(); };
  const std::vector<Case> cases = {
      {"no folder chosen", [](MapPlay& play) { play.write_preferences(R"({"version":"1.7.10"})"); },
       own_id, "1.20.1", "Выберите папку с картами."},
      {"an id in upper case", [](MapPlay&) {},
       [](const MapPlay& play) {
         std::string id = play.id();
         // The cast to unsigned char is needed because toupper is undefined for negative values
         // other than EOF.
         for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return id;
       },
       "1.20.1", "Карта не найдена в выбранной папке."},
      {"a world that left the folder",
       [](MapPlay& play) { fs::remove(play.world() / "level.dat"); }, own_id, "1.20.1",
       "Карта не найдена в выбранной папке."},
      {"a folder that is gone",
       [](MapPlay& play) {
         play.write_preferences(R"({"folder":"/no/such/maps","version":"1.7.10"})");
       },
       own_id, "1.20.1", "Выберите существующую папку с картами."},
      {"a version that is not installed", [](MapPlay&) {}, own_id, "1.20.2",
       "Выберите установленную версию Minecraft."},
      {"the managed version without a managed folder", [](MapPlay&) {}, own_id, "1.21.1",
       "Выберите установленную версию Minecraft."},
  };
  for (const Case& c : cases) {
    MapPlay play(ServiceOptions{}.without_managed_folder());
    c.prepare(play);
    // Read after the preparation, which may itself rewrite maps.json, so that only changes made by
    // the request count.
    const std::string before = test_support::read_file(play.preferences());
    LaunchRecorder recorder(play.service().state(), {});
    auto started = play.start(recorder, c.id(play), c.version);
    // A failure here ends the whole table, since the error read next exists only in a refused
    // start.
    ASSERT_FALSE(started) << c.name;
    EXPECT_EQ(started.error().whole(), c.error) << c.name;
    EXPECT_EQ(play.activity(), "idle  (0)") << c.name;
    // A refused request must not be remembered either: the stored version stays as it was.
    EXPECT_EQ(test_support::read_file(play.preferences()), before) << c.name;
    EXPECT_FALSE(fs::exists(play.service().data_dir() / "map-library")) << c.name;
  }
}

TEST(MapPlay, TheLibraryCopyIsStartedWithItsWorldAndTheFoldersName) {
  MapPlay play(ServiceOptions{}.without_managed_folder());
  auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
  // The sender has to be in place before the start, so that the presence message of the launch
  // ends up in this channel.
  play.service().state().presence.init_once([&] { return std::move(sender); });
  LaunchRecorder recorder(play.service().state(), {});
  ASSERT_TRUE(play.start(recorder, play.id(), "1.20.1"));

  EXPECT_EQ(recorder.calls(), std::vector<std::string>{"launch 1.20.1 world=world"});
  // The activity as it stood when the launch was called: still the preparing text at 0, although
  // the job has finished by now.
  EXPECT_EQ(recorder.activity_at_calls(),
            std::vector<std::string>{"starting Подготавливаем карту (0)"});
  EXPECT_EQ(play.activity(), "done Minecraft закрыт (100)");
  EXPECT_EQ(play.launched_entry(recorder), play.service().data_dir() / "map-library" / play.id());
  // The job has already ended, so a receive that does not wait is enough. The first message in the
  // channel has to be the one for the running game.
  auto in_game = receiver.try_receive();
  ASSERT_TRUE(in_game);
  EXPECT_EQ(in_game->at("details"), "Map: Остров");
  EXPECT_FALSE(in_game->contains("state")) << in_game->dump();
  EXPECT_NE(test_support::read_file(play.preferences()).find(R"("version": "1.20.1")"),
            std::string::npos);
}

TEST(MapPlay, TheManagedVersionIsInstalledByTheLaunch) {
  // The default options give the service a managed folder. With it 1.21.1 is accepted though the
  // fixture never installed it, while the table above sees the same version refused without that
  // folder.
  MapPlay play;
  LaunchRecorder recorder(play.service().state(), {.version_profile = "1.21.1"});
  ASSERT_TRUE(play.start(recorder, play.id(), "1.21.1"));
  EXPECT_EQ(recorder.calls(),
            (std::vector<std::string>{"version 1.21.1", "launch 1.21.1 world=world"}));
  EXPECT_EQ(play.activity(), "done Minecraft закрыт (100)");
  EXPECT_EQ(play.launched_entry(recorder),
            play.service().managed_dir() / "map-library" / play.id());
}

TEST(MapPlay, TheVersionIsRememberedEvenWhenAnotherJobHoldsTheClaim) {
  MapPlay play(ServiceOptions{}.without_managed_folder());
  // Takes the claim on the activity first, so the start below finds it held and is refused with
  // the busy text.
  ASSERT_TRUE(server::begin_operation(play.service().state().activity,
                                      server::ActivityState::installing, "Устанавливаем карту"));
  LaunchRecorder recorder(play.service().state(), {});
  auto started = play.start(recorder, play.id(), "1.20.1");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().whole(), server::kBusyText);
  EXPECT_EQ(play.activity(), "installing Устанавливаем карту (0)");
  auto stored = storage::parse_json(test_support::read_file(play.preferences()));
  ASSERT_TRUE(stored);
  // The choice is written before the claim is tried, so it survives the refusal. The folder stored
  // next to it must be kept.
  EXPECT_EQ((*stored)["version"], "1.20.1");
  EXPECT_EQ((*stored)["folder"], fs::path(play.world()).parent_path().string());
  EXPECT_TRUE(recorder.calls().empty());
}

TEST(MapPlay, AFailedCopyEndsInErrorWithItsWholeChain) {
  MapPlay play(ServiceOptions{}.without_managed_folder());
  // The link points at a file of the same world, and the copy is refused even so.
  fs::create_symlink(play.world() / "level.dat", play.world() / "region" / "link.mca");
  LaunchRecorder recorder(play.service().state(), {});
  // The start succeeds because the request itself fits; the copy fails later, inside the job.
  ASSERT_TRUE(play.start(recorder, play.id(), "1.20.1"));
  EXPECT_EQ(
      play.activity(),
      "error Не удалось скопировать карту «Остров».: Ссылки в папке мира не поддерживаются. (0)");
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_TRUE(test_support::list_names(play.service().data_dir() / "map-library").empty());
}

TEST(MapPlay, ACompleteCopyInTheDataFolderIsPlayedBeforeTheManagedOne) {
  MapPlay play;
  const fs::path old_copy = play.service().data_dir() / "map-library" / play.id();
  // A level.dat in the game's world folder is enough for the entry to count as complete, and its
  // removal below is enough to undo that.
  write_file(old_copy / "game" / "saves" / "world" / "level.dat", "the old copy");
  LaunchRecorder recorder(play.service().state(), {.version_profile = "1.21.1"});
  ASSERT_TRUE(play.start(recorder, play.id(), "1.20.1"));
  EXPECT_EQ(play.launched_entry(recorder), old_copy);
  EXPECT_FALSE(fs::exists(play.service().managed_dir() / "map-library" / play.id()));

  // Without a complete copy there, a new one goes to the managed folder.
  fs::remove(old_copy / "game" / "saves" / "world" / "level.dat");
  // A second recorder, so that the entry read below can only come from the second launch.
  LaunchRecorder again(play.service().state(), {.version_profile = "1.21.1"});
  ASSERT_TRUE(play.start(again, play.id(), "1.20.1"));
  EXPECT_EQ(play.launched_entry(again), play.service().managed_dir() / "map-library" / play.id());
}

TEST(MapPlay, FindingAWorldComparesIdsExactly) {
  // Two entries share the id "bb" to show that the first match wins. The other lookups miss by
  // case, by being a mere prefix, and by having no entries to search.
  const std::vector<user_maps::MapEntry> entries = {
      {"aa", "first", "/m/first"}, {"bb", "second", "/m/second"}, {"bb", "third", "/m/third"}};
  EXPECT_EQ(server::find_map_by_id(entries, {.id = "bb", .version = ""})->name, "second");
  EXPECT_FALSE(server::find_map_by_id(entries, {.id = "AA", .version = ""}));
  EXPECT_FALSE(server::find_map_by_id(entries, {.id = "a", .version = ""}));
  EXPECT_FALSE(server::find_map_by_id({}, {.id = "aa", .version = ""}));
}

}  // namespace
