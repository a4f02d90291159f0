/*
 * Plays a map or build from the request to the closing activity, with the outside steps replaced
 * by a recorder that lists the calls made to it as text. A test prepares folders under a local
 * service's data directory, runs the job with the recorder's services, and compares the recorded
 * lines with the activity, printed as "state message (percent)". Recorder and job must share one
 * server state, because the outcome is read from there and not from a return value. Tests that
 * call run_play_job get a finished job back; those that call start_game look at the claim on the
 * activity and at the thread around the job.
 */
#include "server/jobs/play_job.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "server/catalog_fixture.hpp"
#include "server/launch_recorder.hpp"
#include "server/local_service.hpp"
#include "pack/installed.hpp"
#include "platform/channel.hpp"
#include "storage/json_store.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using server::ActivityState;
using server_test::LaunchRecorder;
using server_test::LaunchScript;
using server_test::LocalService;
using test_support::write_file;

// Used both as the instance's folder name and as a record's id, so a build.json written with it
// matches the folder it lies in.
constexpr const char* kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Polls every 10 ms for at most 1000 rounds, about ten seconds, and then returns without a word,
// so the caller has to check the state it reached.
void wait_for_state(server::AppState& state, ActivityState wanted) {
  for (int i = 0; i < 1000 && state.activity.snapshot().state != wanted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Only the id, name and version are set. The version is what an active build's launch line shows,
// as in "launch 1.20.1".
pack::Installed installed(std::string id, std::string name) {
  return {.id = std::move(id), .build = {.name = std::move(name), .version = "1.20.1"}};
}

// A catalog map "island" whose instance the stand-in install hands over as it is.
class CatalogPlay {
 public:
  CatalogPlay() : service_(server_test::ServiceOptions{}.without_managed_folder()) {
    fs::create_directories(game_dir());
  }

  LocalService& service() { return service_; }
  fs::path instance() const { return service_.data_dir() / "maps" / "island" / "instances" / kDigest; }
  fs::path game_dir() const { return instance() / "game"; }

  // The job runs on the calling thread, so the activity and the recorded calls are final once this
  // returns.
  void run(LaunchRecorder& recorder) {
    server::LaunchServices services = recorder.services();
    // Replaces one service and keeps the recorder's others. The lambda holds `this`, which is fine
    // only because the job ends inside run().
    services.install_catalog = [this](const std::shared_ptr<server::AppState>&,
                                      const std::string& map_id, ActivityState stage,
                                      const server::SetupServices&) -> Result<server::PreparedInstance> {
      EXPECT_EQ(map_id, "island");
      EXPECT_EQ(stage, ActivityState::starting);
      // The revision is what the presence test later reads back as "v3".
      return server::PreparedInstance{.game_dir = game_dir(), .profile = "1.20.1", .revision = 3};
    };
    server::run_play_job({.nickname = "Steve", .target = "island", .state = service_.shared_state()},
                         services);
  }

 private:
  LocalService service_;
};

TEST(PlayJob, TheOnlyWorldOfACatalogMapIsStartedByQuickPlay) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& saves)> make;
    std::string world;
  };
  // `world` is what the recorder prints after "world=", with "-" for a launch that names no world.
  // A folder counts as a world when it holds level.dat as a file, and one is named only if the
  // count is exactly one: "a" and "b" together give "-", not the first of them.
  const std::vector<Case> cases = {
      {"exactly one world", [](const fs::path& saves) { write_file(saves / "Остров" / "level.dat", "x"); },
       "Остров"},
      {"two worlds",
       [](const fs::path& saves) {
         write_file(saves / "a" / "level.dat", "x");
         write_file(saves / "b" / "level.dat", "x");
       },
       "-"},
      {"no world", [](const fs::path& saves) { fs::create_directories(saves / "empty"); }, "-"},
      {"no saves folder", [](const fs::path&) {}, "-"},
      {"a file entry beside the world",
       [](const fs::path& saves) {
         // A plain file in the saves folder is not counted, so "w" is still the only world.
         write_file(saves / "notes.txt", "x");
         write_file(saves / "w" / "level.dat", "x");
       },
       "w"},
      {"level.dat a folder",
       [](const fs::path& saves) { fs::create_directories(saves / "w" / "level.dat"); }, "-"},
  };
  for (const Case& c : cases) {
    CatalogPlay play;
    // The worlds must be in place before the run, because the job looks for them while it prepares
    // the launch.
    c.make(play.game_dir() / "saves");
    LaunchRecorder recorder(play.service().state(), {});
    play.run(recorder);
    // An assertion and not an expectation, since back() on an empty list is undefined.
    ASSERT_FALSE(recorder.calls().empty()) << c.name;
    EXPECT_EQ(recorder.calls().back(), "launch 1.20.1 world=" + c.world) << c.name;
    EXPECT_EQ(server_test::activity_line(play.service().state()), "done Minecraft закрыт (100)")
        << c.name;
  }
}

TEST(PlayJob, TheTitleIsTheBuildNameOrElseTheMapId) {
  struct Case {
    std::string name;
    std::optional<pack::Installed> record;
    std::string details;
  };
  // A record counts only when its id equals the instance's folder name. The second row has a
  // readable record with a name of its own, yet the title falls back to "island" because its id is
  // 64 times 'a'.
  const std::vector<Case> cases = {
      {"build.json of the instance", installed(kDigest, "Остров сокровищ"), "Map: Остров сокровищ"},
      {"build.json of another id", installed(std::string(64, 'a'), "Чужая"), "Map: island"},
      {"no build.json", std::nullopt, "Map: island"},
  };
  for (const Case& c : cases) {
    CatalogPlay play;
    if (c.record) {
      ASSERT_TRUE(storage::save_json_file(play.instance() / "build.json",
                                          std::optional<pack::Installed>(*c.record)));
    }
    // The test keeps the receiving end, so it reads the presence messages that would otherwise go
    // to a worker. The sender has to be handed over before the run, or the job's messages would
    // not reach this channel.
    auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
    play.service().state().presence.init_once([&] { return std::move(sender); });
    LaunchRecorder recorder(play.service().state(), {});
    play.run(recorder);
    // The job has already ended on this thread, so its messages are queued and no waiting is
    // needed. The first one is the in-game message.
    auto in_game = receiver.try_receive();
    ASSERT_TRUE(in_game) << c.name;
    EXPECT_EQ(in_game->at("details"), c.details) << c.name;
    EXPECT_EQ(in_game->at("state"), "Version: v3") << c.name;
  }
}

TEST(PlayJob, AFailedCatalogInstallEndsInErrorWithoutALaunch) {
  LocalService service;
  LaunchRecorder recorder(service.state(), {});
  server::LaunchServices services = recorder.services();
  services.install_catalog = [](const auto&, const auto&, auto, const auto&) -> Result<server::PreparedInstance> {
    // The context becomes the outer text, which is why the activity shows it before the cause,
    // joined by ": ".
    return std::unexpected(AppError::message("Нет сети.").context("Не удалось скачать карту."));
  };
  server::run_play_job({.target = "island", .state = service.shared_state()}, services);
  EXPECT_EQ(server_test::activity_line(service.state()),
            "error Не удалось скачать карту.: Нет сети. (0)");
  // The recorder's services were available to the job, so an empty list shows that it stopped at
  // the failed install.
  EXPECT_TRUE(recorder.calls().empty());
}

// The real install of a catalog map: its preparation installs the skin
// loader and its source list through the play's own services, with the
// preparation's text, and the launch adds only the textures.
TEST(PlayJob, ACatalogMapsPreparationInstallsThroughThePlaysServices) {
  server_test::CatalogFixture fixture;
  // Exactly one world is published, so the launch at the end can name it.
  fixture.publish("forest", {{"saves/Лес/level.dat", "world"}}, 4);
  LaunchRecorder recorder(fixture.state(), {});
  server::LaunchServices services = recorder.services();
  // Only the catalog install is real. Everything it calls in turn still goes to the recorder,
  // which is how the preparation's own steps get into the list.
  services.install_catalog = server::real_launch_services(fixture.state()).install_catalog;
  server::run_play_job({.nickname = "Steve", .target = "forest", .state = fixture.shared()},
                       services);
  EXPECT_EQ(server_test::activity_line(fixture.state()), "done Minecraft закрыт (100)");
  // The order matters: both preparation steps come before the textures, and the launch uses the
  // profile that the preparation produced, not the plain game version.
  EXPECT_EQ(recorder.calls(),
            (std::vector<std::string>{"skin_loader " + std::string(server_test::kForgeVersion),
                                      "loadlist", "textures Steve",
                                      "launch skin-profile world=Лес"}));
  // The activity as it stood during the first recorded call, the skin loader's. It must still be
  // in the starting stage, with the preparation's text and percent.
  EXPECT_EQ(recorder.activity_at_calls().front(), "starting Подготавливаем TorvishSkins (95)");
}

TEST(PlayJob, TheActiveBuildIsPlayedOnlyWhenItsGameFolderIsBuilt) {
  struct Case {
    std::string name;
    bool active;
    std::function<void(const fs::path& game_dir)> make;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"no active build", false, [](const fs::path&) {}, "error Сначала установите сборку. (0)"},
      {"its game folder missing", true, [](const fs::path&) {},
       "error Сначала установите сборку. (0)"},
      {"its game folder a file", true, [](const fs::path& game) { write_file(game, "x"); },
       "error Сначала установите сборку. (0)"},
      {"its game folder a link", true,
       [](const fs::path& game) {
         // The link's target is a real folder, so a check that followed links would accept it. The
         // expected refusal shows that the link itself is looked at.
         fs::create_directories(game.parent_path() / "elsewhere");
         fs::create_directory_symlink(game.parent_path() / "elsewhere", game);
       },
       "error Сначала установите сборку. (0)"},
      {"its game folder built", true, [](const fs::path& game) { fs::create_directories(game); },
       "done Minecraft закрыт (100)"},
  };
  for (const Case& c : cases) {
    LocalService service(server_test::ServiceOptions{}.without_managed_folder());
    const pack::Installed build = installed(kDigest, "Сборка");
    // The active build is set in the state alone; on disk there is only what the case makes.
    if (c.active) service.state().active_build.with([&](auto& active) { active = build; });
    c.make(service.data_dir() / "instances" / kDigest / "game");
    LaunchRecorder recorder(service.state(), {});
    // No target is given, which is what makes the job play the active build instead of a catalog
    // map.
    server::run_play_job({.nickname = "Steve", .state = service.shared_state()},
                         recorder.services());
    EXPECT_EQ(server_test::activity_line(service.state()), c.status) << c.name;
    const std::vector<std::string> launched = {"launch 1.20.1 world=-"};
    // A refused play must not reach any service, so the expected list is empty unless the status
    // is "done".
    EXPECT_EQ(recorder.calls(), c.status.starts_with("done") ? launched : std::vector<std::string>{})
        << c.name;
  }
}

TEST(PlayJob, ASecondRequestWhileTheGameRunsIsRefused) {
  CatalogPlay play;
  // The game command loops until a file named "release" appears in its working directory, the game
  // folder. That keeps the game running for as long as the test needs.
  LaunchRecorder recorder(play.service().state(),
                          {.game_command = "while [ ! -e release ]; do sleep 0.05; done"});
  // Builds a fresh set of services for each request. The lambdas refer to `play` and `recorder`
  // from the job's thread, so the test must not end before that job does.
  auto services_for = [&] {
    server::LaunchServices services = recorder.services();
    services.install_catalog = [&](const auto&, const auto&, auto, const auto&) -> Result<server::PreparedInstance> {
      return server::PreparedInstance{.game_dir = play.game_dir(), .profile = "1.20.1", .revision = std::nullopt};
    };
    return services;
  };
  const auto state = play.service().shared_state();
  ASSERT_TRUE(server::start_game(state, "Steve", "island", services_for(),
                                 platform::start_detached_thread));
  // The second request has to meet a running game, not one that is still starting.
  wait_for_state(*state, ActivityState::running);
  ASSERT_EQ(server_test::activity_line(*state), "running Minecraft запущен (100)");

  auto second = server::start_game(state, "Steve", "island", services_for(),
                                   platform::start_detached_thread);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().whole(), server::kBusyText);
  // The refusal must not overwrite the activity of the game that holds the claim.
  EXPECT_EQ(server_test::activity_line(*state), "running Minecraft запущен (100)");

  // Ends the loop. Without this file the first job would never settle.
  write_file(play.game_dir() / "release", "");
  EXPECT_EQ(server_test::settled_activity(*state).message, "Minecraft закрыт");
  // One launch in total, so the refused request started nothing.
  EXPECT_EQ(recorder.calls().size(), 1u);
}

TEST(PlayJob, TheClaimAndAThreadThatCannotStart) {
  LocalService service;
  const auto state = service.shared_state();
  // This starter fails as thread creation does when the system is out of resources. The error must
  // reach the caller and also the activity, or the claim would stay and block later plays.
  auto refused = server::start_game(state, "Steve", std::nullopt, {},
                                    [](std::function<void()>) -> Status {
                                      return std::unexpected(AppError::from_errno(EAGAIN));
                                    });
  ASSERT_FALSE(refused);
  const server::Activity now = state->activity.snapshot();
  EXPECT_EQ(now.state, ActivityState::error);
  // Only the beginning is compared, because the system's error text follows it.
  EXPECT_TRUE(now.message.starts_with(server::kJobNotStartedText)) << now.message;

  // A thread that starts finds the claim made.
  std::function<void()> body;
  // The same state is used again, so this also shows that the failed start released its claim. The
  // body is stored and not run: the activity checked below was set by start_game itself.
  ASSERT_TRUE(server::start_game(state, "Steve", std::nullopt, {},
                                 [&](std::function<void()> start) -> Status {
                                   body = std::move(start);
                                   return {};
                                 }));
  EXPECT_EQ(server_test::activity_line(*state), "starting Проверяем файлы Minecraft (0)");
}

}  // namespace
