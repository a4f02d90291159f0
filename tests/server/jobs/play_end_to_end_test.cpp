// The real local service from a sign-in to a closed game: the site's current
// build installed on its own after the sign-in, then played through the
// page's request, with CustomSkinLoader from the fake Modrinth and the Fabric
// profile from the fake Fabric services, and a game stand-in compiled with
// javac that records how it was started.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bootstrap/version_install.hpp"
#include "server/local_service.hpp"
#include "platform/digest.hpp"
#include "storage/json.hpp"
#include "support/fake_fabric.hpp"
#include "support/fake_modrinth.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/fake_site.hpp"
#include "support/recording_game.hpp"
#include "support/recording_reporter.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using server_test::LocalService;
using server_test::ServiceOptions;
using test_support::FakeReply;
using test_support::read_file;

constexpr const char* kVersion = "1.21.1";
// The name joins the loader version 0.16.9 and the game version 1.21.1. The loader path below and
// the fake Fabric member repeat these numbers, so they have to change together.
constexpr const char* kFabricProfile = "torvish-fabric-0.16.9-1.21.1";
constexpr const char* kLoaderPath = "net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar";
const std::string kSkinLoaderJar = "CustomSkinLoader for Fabric";

// Fabric's entry point hands over to the game as the real loader would.
constexpr const char* kKnotSource = R"java(
package net.fabricmc.loader.impl.launch.knot;

public class KnotClient {
  public static void main(String[] args) throws Exception {
    net.minecraft.client.main.Main.main(args);
  }
}
)java";


// Holds the fakes and the service for complete plays. SetUp fills the fakes, then each test calls
// start_service with its own options, so the service stays empty until then and the helpers that
// use it must not run earlier. The tests differ in how the game gets installed and share
// expect_played for what must be there afterwards.
class PlayEndToEnd : public ::testing::Test {
 protected:
  // Compiled once for all the runs.
  static const test_support::GameJars& jars() {
    // The first call comes while the fixture is being constructed, because the mirror member is
    // initialised from version(), which needs these jars.
    static const test_support::GameJars compiled = test_support::compile_game_jars(kKnotSource);
    return compiled;
  }

  // Static because it runs in a member initialiser, before the rest of the fixture exists.
  static test_support::FakeMojangVersion version() {
    test_support::FakeVersionOptions options;
    options.id = kVersion;
    options.client_jar = jars().client;
    options.quick_play = true;
    // Gives the version a native library, so that the natives folder, whose removal is checked
    // after the play, has something to hold.
    options.natives_jar = test_support::zip_bytes({{.name = "linux/x64/libnative.so", .bytes = "so"}});
    return test_support::generate_fake_version(options);
  }

  void SetUp() override {
    // Published first because the release entry below has to name the download address. That entry
    // is marked for 1.21.1 and fabric, the pair the launch has to find.
    const std::string url = modrinth.publish("f2", "CustomSkinLoader_Fabric-14.28.jar", kSkinLoaderJar);
    modrinth.set_versions(storage::JsonValue::array(
        {test_support::FakeModrinth::release("14.28-fabric", {kVersion}, {"fabric"}, url, kSkinLoaderJar)}));
    fabric.serve_defaults();
    fabric.publish({.path = kLoaderPath, .bytes = jars().loader});

    site.add_account("Steve", "steve@example.org", "correct horse");
    // The player's textures as the skin service gives them.
    site.script("GET", "/csl/Steve.json", FakeReply::json(200, R"({"textures": {"skin": {"url": "s"}}})"));
    site.script("GET", "/csl/textures/Steve/skin.png",
                FakeReply::bytes(test_support::FakeSite::png("skin of Steve"), "image/png"));
    // The archive holds one mod and exactly one world. The catalog test depends on that, since it
    // expects the game to open "World" without having named it.
    archive = test_support::zip_bytes({{.name = "harbor.json", .bytes = R"({"name":"Остров","version":"1.21.1"})"},
                      {.name = "mods/existing.jar", .bytes = "a mod"},
                      {.name = "saves/World/level.dat", .bytes = "level"}});
    // The digest of these exact bytes names the download here and the instance folder in the
    // tests, so the archive must not change after this.
    sha256 = platform::hex_digest(platform::DigestKind::sha256, archive);
    site.script("GET", "/packs/" + sha256 + ".zip", FakeReply::bytes(archive, "application/zip"));
  }

  // The local service with its jobs reaching the fakes, and the settings'
  // Java (the machine's, behind a script that says it ran) and memory.
  void start_service(ServiceOptions options) {
    service.emplace(std::move(options));
    server::AppState& state = service->state();
    // The agents are set right after the service is made and before a test sends a request, so
    // that its jobs connect to the fakes.
    state.jobs.versions.agent = mirror.agent_config();
    state.jobs.skin_loader.agent.extra_ca_file = test_support::TestCa::shared().certificate_file();
    state.jobs.skin_loader.agent.connect_to = modrinth.connect_to();
    // One agent reaches both Modrinth and Fabric, so the Fabric entries are appended. The
    // assignment above has to come first, as it would overwrite them.
    for (auto& entry : fabric.connect_to()) state.jobs.skin_loader.agent.connect_to.push_back(entry);
    const fs::path java = dir / "settings-java";
    // The script leaves a marker file and then replaces itself with the real Java through exec,
    // passing the arguments on unchanged. The marker later proves that the Java of the settings
    // was the one used.
    test_support::write_file(java, "#!/bin/sh\necho used > '" + (dir / "settings-java-used").string() +
                                       "'\nexec '" + test_support::machine_java_path() + "' \"$@\"\n");
    // A freshly written file usually has no execute permission, and without it the script could
    // not be started.
    fs::permissions(java, fs::perms::owner_all);
    state.settings.with([&](settings::Settings& s) {
      s.java = java;
      // Comes back as -Xmx1536M, the first JVM argument in the launch record.
      s.memory = 1536;
    });
  }

  // Read from the settings on each call because the folder differs between tests: one test sets it
  // itself, another expects it inside the managed folder.
  fs::path minecraft() {
    return service->state().settings.with([](const settings::Settings& s) { return s.minecraft; });
  }

  // The player's Minecraft folder already holds the build's version.
  void install_version_beforehand() {
    // Needs a started service, and has to be called before the sign-in, which sets off an install
    // of its own.
    service->state().settings.with([&](settings::Settings& s) { s.minecraft = dir / "minecraft"; });
    bootstrap::VersionInstallConfig install;
    install.agent = mirror.agent_config();
    test_support::RecordingReporter reporter;
    // Uses the real installer with the mirror as its source, so the folder looks as it would after
    // an ordinary install.
    auto installed = bootstrap::ensure_version_installed(minecraft(), kVersion, reporter, install);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(installed) << installed.error().whole();
  }

  // What a finished play leaves: the skin loader with its receipt, the site
  // first in its list after the player's own textures, the Fabric profile,
  // the launch as the settings say, the log, and no natives folder.
  void expect_played(const fs::path& game_dir, const std::string& world) {
    EXPECT_EQ(read_file(game_dir / "mods" / "TorvishSkins-CustomSkinLoader.jar"), kSkinLoaderJar);
    const auto receipt = storage::JsonValue::parse(read_file(game_dir / "torvish-skin-loader.json"));
    // The receipt ties the skin loader to the Fabric profile and not to the plain game version.
    EXPECT_EQ(receipt["runtime"], kFabricProfile) << receipt.dump();
    const auto loadlist =
        storage::JsonValue::parse(read_file(game_dir / "CustomSkinLoader" / "CustomSkinLoader.json"));
    EXPECT_EQ(loadlist["loadlist"][0]["name"], "TorvishSkins · Steve") << loadlist.dump();
    EXPECT_EQ(loadlist["loadlist"][1]["name"], "TorvishSkins") << loadlist.dump();
    EXPECT_EQ(read_file(game_dir / "CustomSkinLoader" / "TorvishSkins" / "Steve" / "skin.png"),
              test_support::FakeSite::png("skin of Steve"));
    EXPECT_TRUE(fs::is_regular_file(minecraft() / "versions" / kVersion / (std::string(kVersion) + ".jar")));
    EXPECT_TRUE(fs::is_regular_file(minecraft() / "versions" / kFabricProfile /
                                    (std::string(kFabricProfile) + ".json")));

    const auto record = test_support::read_launch_record(game_dir / "launch-record.txt");
    EXPECT_TRUE(test_support::has_pair(record.arguments, "--username", "Steve"));
    // The game is told the profile's name as its version, not 1.21.1.
    EXPECT_TRUE(test_support::has_pair(record.arguments, "--version", kFabricProfile));
    EXPECT_TRUE(test_support::has_pair(record.arguments, "--gameDir", game_dir.string()));
    // An empty world stands for a start without quick play, and then the option must be missing
    // altogether.
    if (world.empty()) {
      EXPECT_EQ(std::ranges::find(record.arguments, "--quickPlaySingleplayer"), record.arguments.end());
    } else {
      EXPECT_TRUE(test_support::has_pair(record.arguments, "--quickPlaySingleplayer", world));
    }
    // Calling front() on an empty vector is undefined, so the check has to stop here if no JVM
    // argument was recorded.
    ASSERT_FALSE(record.jvm.empty());
    EXPECT_EQ(record.jvm.front(), "-Xmx1536M");
    EXPECT_TRUE(fs::is_regular_file(dir / "settings-java-used"));
    const std::string log = read_file(service->data_dir() / "minecraft.log");
    EXPECT_NE(log.find("to standard output"), std::string::npos) << log;
    // The natives folder goes only after the final status, so a moment later.
    for (int i = 0; i < 500 && !natives_folders(game_dir.parent_path()).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Compared with an empty list instead of asking for empty(), so that a failure prints the
    // folders left over.
    EXPECT_EQ(natives_folders(game_dir.parent_path()), std::vector<fs::path>{});
  }

  // Looks only at direct children. Callers pass the parent of the game folder, because the natives
  // folders lie beside it and not in it. A folder that does not exist makes the iterator throw.
  static std::vector<fs::path> natives_folders(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with("natives-")) found.push_back(entry.path());
    }
    return found;
  }

  // The activity of the status reply once no job is busy.
  storage::JsonValue settled_activity() {
    // Polls for about a minute, 3000 rounds of 20 ms. If the job never settles, the last busy
    // activity is returned, so the failed check shows where it was stuck. Installing counts as
    // busy too, since a sign-in can start an install.
    storage::JsonValue activity;
    for (int i = 0; i < 3000; ++i) {
      activity = storage::JsonValue::parse(service->desktop_get("/api/desktop/status").body)["activity"];
      const std::string state = activity["state"];
      if (state != "starting" && state != "installing" && state != "running") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return activity;
  }

  // The order matters: the service is declared last and so destroyed first, while the fakes it
  // talks to and the folder with its Java script still exist.
  test_support::TempDir dir;
  test_support::FakeMojangMirror mirror{version()};
  test_support::FakeModrinth modrinth;
  test_support::FakeFabric fabric{kVersion, "0.16.9"};
  test_support::FakeSite site;
  std::string archive;
  std::string sha256;
  std::optional<LocalService> service;
};

TEST_F(PlayEndToEnd, ASignInInstallsTheCurrentBuildAndPlayRunsItToTheEnd) {
  // The digest and the size both describe the archive that SetUp put up for download.
  site.set_current_build({{"sha256", sha256}, {"bytes", archive.size()}});
  start_service(ServiceOptions{}.without_managed_folder().with_site(site.client()));
  install_version_beforehand();
  const auto signed_in =
      service->post("/api/login", R"({"nickname":"Steve","password":"correct horse"})");
  ASSERT_EQ(signed_in.status, 200) << signed_in.body;
  const std::string token = LocalService::kept_session_token(signed_in);

  // The automatic install of the current build.
  storage::JsonValue activity = settled_activity();
  EXPECT_EQ(activity["state"], "done") << activity.dump();
  EXPECT_EQ(activity["message"], "Сборка установлена");
  const fs::path game_dir = service->data_dir() / "instances" / sha256 / "game";
  EXPECT_TRUE(fs::is_regular_file(game_dir / "mods" / "existing.jar"));
  const auto status = storage::JsonValue::parse(service->desktop_get("/api/desktop/status").body);
  EXPECT_EQ(status["build"]["id"], sha256);
  EXPECT_EQ(status["build"]["build"]["name"], "Остров");
  // The choice of build is also kept on disk, under the same id that the status reply shows.
  const auto stored = storage::JsonValue::parse(read_file(service->data_dir() / "active-build.json"));
  EXPECT_EQ(stored["id"], sha256);

  // The page's play button; the active build is started without a world.
  const auto played = service->desktop_post("/api/desktop/play", "{}", LocalService::session(token));
  ASSERT_EQ(played.status, 200) << played.body;
  EXPECT_EQ(played.body, "{}");
  // The activity was already done before the play, so this wait relies on the launch having
  // changed the state by the time the reply arrived.
  activity = settled_activity();
  EXPECT_EQ(activity["state"], "done") << activity.dump() << "\n"
                                       << read_file(service->data_dir() / "minecraft.log");
  EXPECT_EQ(activity["message"], "Minecraft закрыт");
  EXPECT_EQ(activity["progress"], 100);
  // The build does ship a world, but playing the active build must not open it.
  expect_played(game_dir, "");
}

TEST_F(PlayEndToEnd, ACatalogMapIsInstalledPreparedAndStartedInItsOnlyWorld) {
  site.add_map({{"id", "island"}, {"name", "Остров"}, {"sha256", sha256}},
               {{"sha256", sha256}, {"bytes", archive.size()}, {"revision", 5}});
  start_service(ServiceOptions{}.with_site(site.client()));
  // The session is opened at the site directly, so no sign-in passes through the service to start
  // an install.
  const std::string token = site.open_session("Steve");

  const auto played = service->desktop_post("/api/desktop/catalog/play", R"({"id":"island"})",
                                            LocalService::session(token));
  ASSERT_EQ(played.status, 200) << played.body;
  EXPECT_EQ(played.body, "{}");
  const storage::JsonValue activity = settled_activity();
  EXPECT_EQ(activity["state"], "done") << activity.dump() << "\n"
                                       << read_file(service->data_dir() / "minecraft.log");
  EXPECT_EQ(activity["message"], "Minecraft закрыт");

  const fs::path instance = service->managed_dir() / "maps" / "island" / "instances" / sha256;
  // The marker file shows that the preparation was completed before the game ran.
  EXPECT_TRUE(fs::is_regular_file(instance / "catalog-ready"));
  EXPECT_TRUE(fs::is_regular_file(instance / "game" / "mods" / "existing.jar"));
  // The test never set this folder; with a managed folder in use the setting has to point inside
  // it.
  EXPECT_EQ(minecraft(), service->managed_dir() / "minecraft");
  expect_played(instance / "game", "World");
}

TEST_F(PlayEndToEnd, AWorldOfThePlayersMapFolderIsPlayedFromItsLibraryCopy) {
  start_service(ServiceOptions{}.with_site(site.client()));
  const std::string token = site.open_session("Steve");
  test_support::TempDir maps;
  test_support::write_file(maps / "Мой мир" / "level.dat", "level");
  // A file in a subfolder, to show later that the copy takes in more than the top level of the
  // world.
  test_support::write_file(maps / "Мой мир" / "region" / "r.0.0.mca", "chunks");

  const auto chosen = service->desktop_post(
      "/api/desktop/maps", storage::JsonValue{{"folder", maps.path().string()}}.dump());
  ASSERT_EQ(chosen.status, 200) << chosen.body;
  const auto view = storage::JsonValue::parse(chosen.body);
  ASSERT_EQ(view["worlds"].size(), 1u) << chosen.body;
  // The version is offered although nothing has been installed, because the service has a managed
  // folder.
  EXPECT_EQ(view["versions"], storage::JsonValue::array({kVersion}));
  const std::string id = view["worlds"][0]["id"];

  // The version is not installed yet: the launch installs it.
  const auto played = service->desktop_post(
      "/api/desktop/maps/play", storage::JsonValue{{"id", id}, {"version", kVersion}}.dump(),
      LocalService::session(token));
  ASSERT_EQ(played.status, 200) << played.body;
  const storage::JsonValue activity = settled_activity();
  EXPECT_EQ(activity["state"], "done") << activity.dump() << "\n"
                                       << read_file(service->data_dir() / "minecraft.log");
  const fs::path game_dir = service->managed_dir() / "map-library" / id / "game";
  // The copy is called "world" and no longer "Мой мир", which is also the name quick play is given
  // below.
  EXPECT_EQ(read_file(game_dir / "saves" / "world" / "region" / "r.0.0.mca"), "chunks");
  expect_played(game_dir, "world");
  // The version played last is remembered and returned with the map view.
  EXPECT_EQ(storage::JsonValue::parse(service->desktop_get("/api/desktop/maps").body)["version"],
            kVersion);
}

}  // namespace
