// A world of the player's map folder played through the running local
// service: the folder chosen, the play requested by a signed-in player, the
// library copy made and the game stand-in (real Java) started in it with the
// copied world for quick play.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/local_service.hpp"
#include "storage/json.hpp"
#include "support/java_classes.hpp"
#include "support/recording_game.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::LocalService;
using storage::JsonValue;

// "fake-1.0": the stand-in as its client jar, quick play offered.
void install_stand_in(const fs::path& minecraft) {
  // The class is compiled from source at test time, and the result is looked up by class file
  // name. The assertion below ends this helper before at() could throw on a missing entry.
  const auto classes =
      test_support::compile_java({{test_support::recording_game_path("", "FakeGame"),
                                   test_support::recording_game_source("", "FakeGame")}});
  ASSERT_TRUE(classes.contains("FakeGame.class"));
  const fs::path folder = minecraft / "versions" / "fake-1.0";
  test_support::write_zip(folder / "fake-1.0.jar",
                          {{.name = "FakeGame.class", .bytes = classes.at("FakeGame.class")}});
  // The index file is named after the assetIndex id in the profile below, so the 5 has to be the
  // same in both places.
  test_support::write_file(minecraft / "assets" / "indexes" / "5.json", "{}");
  // The quick play pair stands behind a rule on is_quick_play_singleplayer, so it reaches the
  // command line only when the launch turns that feature on. The username pair has no condition.
  const JsonValue profile = {
      {"id", "fake-1.0"},
      {"mainClass", "FakeGame"},
      {"assetIndex", {{"id", "5"}}},
      {"libraries", JsonValue::array()},
      {"arguments",
       {{"jvm", {"-cp", "${classpath}"}},
        {"game",
         {"--username",
          "${auth_player_name}",
          {{"rules", {{{"action", "allow"}, {"features", {{"is_quick_play_singleplayer", true}}}}}},
           {"value", {"--quickPlaySingleplayer", "${quickPlaySingleplayer}"}}}}}}},
  };
  test_support::write_file(folder / "fake-1.0.json", profile.dump());
}

// Polls for up to 3000 rounds of 20 ms, about a minute plus the time of the requests, and gives
// null if the job is still busy then. Any state but starting and running ends the wait, an error
// included, so the caller has to check which one came back.
JsonValue settled_activity(LocalService& service) {
  for (int i = 0; i < 3000; ++i) {
    auto status = storage::parse_json(service.desktop_get("/api/desktop/status").body);
    const std::string state = (*status)["activity"]["state"];
    if (state != "starting" && state != "running") return (*status)["activity"];
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// Keeps the lines that begin with "arg=" and cuts those four characters off:
// "cwd=/x\narg=--username\narg=Alex\n" gives --username and Alex. Text after the last newline is
// not read.
std::vector<std::string> arguments_in(const std::string& record) {
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (std::size_t end; (end = record.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = record.substr(start, end - start);
    if (line.starts_with("arg=")) arguments.push_back(line.substr(4));
  }
  return arguments;
}

TEST(MapPlayThroughTheService, TheLibraryCopyOfTheWorldIsPlayedByQuickPlay) {
  LocalService service(server_test::ServiceOptions().without_managed_folder());
  // The user's own Minecraft folder is the default here; the test keeps to
  // its data folder.
  service.state().settings.with([&](settings::Settings& settings) {
    settings.minecraft = service.data_dir() / "minecraft";
    settings.java = "java";
    settings.memory = 256;
  });
  const fs::path minecraft = service.state().settings.copy().minecraft;
  install_stand_in(minecraft);
  test_support::TempDir maps;
  test_support::write_file(maps / "Остров" / "level.dat", "level");
  // The lock file is there to be left behind: the listing of the copy further down expects
  // level.dat alone.
  test_support::write_file(maps / "Остров" / "session.lock", "lock");
  const std::string session =
      service.register_account(R"({"nickname":"Alex","password":"correct horse"})");

  const auto chosen =
      service.desktop_post("/api/desktop/maps", JsonValue{{"folder", maps.path().string()}}.dump());
  ASSERT_EQ(chosen.status, 200) << chosen.body;
  const auto view = storage::parse_json(chosen.body);
  ASSERT_TRUE(view && (*view)["worlds"].size() == 1) << chosen.body;
  EXPECT_EQ((*view)["versions"], JsonValue::array({"fake-1.0"}));
  // The id comes from the reply and is used twice, to request the play and to find the library
  // folder.
  const std::string id = (*view)["worlds"][0]["id"];

  const auto played = service.desktop_post("/api/desktop/maps/play",
                                           JsonValue{{"id", id}, {"version", "fake-1.0"}}.dump(),
                                           LocalService::session(session));
  ASSERT_EQ(played.status, 200) << played.body;
  // The reply carries no result; how the launch went shows only in the activity polled next.
  EXPECT_EQ(played.body, "{}");

  const JsonValue activity = settled_activity(service);
  EXPECT_EQ(activity["state"], "done") << activity.dump();
  EXPECT_EQ(activity["message"], "Minecraft закрыт");
  const fs::path game = service.data_dir() / "map-library" / id / "game";
  // The copy is named "world" whatever the source folder was called, here "Остров".
  EXPECT_EQ(test_support::list_names(game / "saves" / "world"),
            std::vector<std::string>{"level.dat"});
  const std::string record = test_support::read_file(game / "launch-record.txt");
  // The path is made canonical because a process may report its working directory with symbolic
  // links resolved.
  EXPECT_NE(record.find("cwd=" + fs::canonical(game).string() + "\n"), std::string::npos) << record;
  // The whole list is compared, so an extra argument or a changed order fails as well.
  EXPECT_EQ(arguments_in(record),
            (std::vector<std::string>{"--username", "Alex", "--quickPlaySingleplayer", "world"}));
  EXPECT_EQ((*storage::parse_json(service.desktop_get("/api/desktop/maps").body))["version"],
            "fake-1.0");
}

}  // namespace
