/*
 * Runs the launch sequence on the test's own thread and checks the service calls, the activity
 * record and the presence messages. Launch owns a local service and builds the input, while
 * LaunchRecorder answers the service calls from a script and records them. A profile returned by
 * one step is handed to the next, and the way the started command ends decides the final status.
 * The last test runs single steps without their earlier results to check the errors they give.
 */
#include "server/jobs/launch/launch_sequence.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "discord/activities.hpp"
#include "server/launch_recorder.hpp"
#include "server/local_service.hpp"
#include "platform/channel.hpp"
#include "server/jobs/job_starter.hpp"
#include "server/jobs/launch/launch_run.hpp"
#include "support/fake_site.hpp"

namespace {

namespace fs = std::filesystem;
using server::LaunchKind;
using server_test::LaunchRecorder;
using server_test::LaunchScript;
using server_test::LocalService;
using server_test::ServiceOptions;

// With {} the launch has neither the managed layout nor a site client.
struct Layout {
  bool managed = false;
  bool site = false;
};

// Holds what one launch needs. Tests build a new one for each row, so status and files don't carry
// over from one row to another.
class Launch {
 public:
  // The service is built from the layout first; the game folder lies in its data directory, so it
  // can be created only afterwards.
  explicit Launch(Layout layout) : service_(options(layout)) {
    fs::create_directories(game_dir());
  }

  LocalService& service() { return service_; }
  fs::path game_dir() const { return service_.data_dir() / "instance" / "game"; }

  // The expected texts in the tests come from these fixed values: "textures Steve", "launch 1.20.1
  // world=Остров" and "Version: v7". Change them together.
  server::LaunchInput input(LaunchKind kind) {
    return server::LaunchInput{.state = service_.shared_state(),
                               .settings = minecraft_settings(),
                               .nickname = "Steve",
                               .kind = kind,
                               .game_dir = game_dir(),
                               .profile = "1.20.1",
                               .world = "Остров",
                               .title = "Остров",
                               .revision = 7};
  }

  // Keeps the Minecraft folder inside the service's data directory instead of leaving the default
  // path in place.
  settings::Settings minecraft_settings() const {
    settings::Settings settings;
    settings.minecraft = service_.data_dir() / "minecraft";
    return settings;
  }

  // Runs the sequence on this thread and returns the final status line.
  std::string run(LaunchRecorder& recorder, LaunchKind kind) {
    server::run_launch_sequence(input(kind), recorder.services());
    return server_test::activity_line(service_.state());
  }

 private:
  // Called while service_ is still being constructed, so it may use site_ but must not touch
  // service_.
  ServiceOptions options(Layout layout) {
    ServiceOptions options;
    options.managed = layout.managed;
    if (layout.site) options.site = site_.client();
    return options;
  }

  // Must stay declared before service_: members are initialized in this order, and options() asks
  // site_ for a client. In the reverse order of destruction the site also outlives the service.
  test_support::FakeSite site_;
  LocalService service_;
};

TEST(LaunchSequence, TheStepsCallTheServicesInOrderAndPassTheProfileOn) {
  struct Case {
    std::string name;
    Layout layout;
    LaunchKind kind;
    std::vector<std::string> calls;
  };
  // In the folder map row, version gets 1.20.1 and answers 1.20.1-forge-47.2.0, which goes to
  // skin_loader; its answer, skin-profile, is what gets launched. Where neither step runs, the
  // launch still gets 1.20.1 from the input.
  const std::vector<Case> cases = {
      {"a catalog map: only the textures before the launch", {true, true}, LaunchKind::catalog_map,
       {"textures Steve", "launch 1.20.1 world=Остров"}},
      {"a folder map in the managed layout with a site: every step, each profile handed on",
       {true, true}, LaunchKind::folder_map,
       {"version 1.20.1", "skin_loader 1.20.1-forge-47.2.0", "loadlist", "textures Steve",
        "launch skin-profile world=Остров"}},
      {"the active build with a site: the skin steps, never the version",
       {false, true}, LaunchKind::active_build,
       {"skin_loader 1.20.1", "loadlist", "textures Steve", "launch skin-profile world=Остров"}},
      {"no site: nothing of the skins", {false, false}, LaunchKind::active_build,
       {"launch 1.20.1 world=Остров"}},
  };
  for (const Case& c : cases) {
    Launch launch(c.layout);
    LaunchRecorder recorder(launch.service().state(), {});
    EXPECT_EQ(launch.run(recorder, c.kind), "done Minecraft закрыт (100)") << c.name;
    EXPECT_EQ(recorder.calls(), c.calls) << c.name;
  }
}

TEST(LaunchSequence, TheStatusRecordShowsEachStepUnderStarting) {
  Launch launch({.managed = true, .site = true});
  LaunchRecorder recorder(launch.service().state(), {});
  launch.run(recorder, LaunchKind::folder_map);
  // One entry for each service call: version, skin_loader, loadlist, textures, launch. The launch
  // call still finds the text of the skin steps, since nothing replaces it before then.
  EXPECT_EQ(recorder.activity_at_calls(),
            // The version's own report goes in under "starting".
            (std::vector<std::string>{"starting Проверяем файлы Minecraft (0)",
                                      "starting Проверяем TorvishSkins (0)",
                                      "starting Проверяем TorvishSkins (0)",
                                      "starting Проверяем TorvishSkins (0)",
                                      "starting Проверяем TorvishSkins (0)"}));
}

TEST(LaunchSequence, FailuresBeforeTheGameEndInErrorAndATextureFailureDoesNot) {
  struct Case {
    std::string name;
    LaunchScript script;
    std::string status;
    std::size_t calls;  // how many services were called
  };
  // The count includes the call that failed. A skin loader error stops after two calls, and a
  // launch error comes at the fifth because textures is the fourth. A texture error also gives
  // five, since the launch goes on after it.
  const std::vector<Case> cases = {
      {"version", {.version_error = "Нет версии."}, "error Нет версии. (0)", 1},
      {"skin loader", {.skin_loader_error = "Не удалось установить CustomSkinLoader."},
       "error Не удалось установить CustomSkinLoader. (0)", 2},
      {"source list", {.loadlist_error = "Список не записан."}, "error Список не записан. (0)", 3},
      {"launch", {.launch_error = "Java не найдена."}, "error Java не найдена. (0)", 5},
      {"textures", {.textures_error = "Сайт молчит."}, "done Minecraft закрыт (100)", 5},
  };
  for (const Case& c : cases) {
    Launch launch({.managed = true, .site = true});
    LaunchRecorder recorder(launch.service().state(), c.script);
    EXPECT_EQ(launch.run(recorder, LaunchKind::folder_map), c.status) << c.name;
    EXPECT_EQ(recorder.calls().size(), c.calls) << c.name;
  }
}

TEST(LaunchSequence, ATextureFailureIsOneLineOnTheErrorStream) {
  Launch launch({.site = true});
  LaunchRecorder recorder(launch.service().state(), {.textures_error = "Сайт молчит."});
  launch.run(recorder, LaunchKind::catalog_map);
  // The texture error becomes a single prefixed line and doesn't stop the sequence: the last call
  // is still the launch.
  EXPECT_EQ(recorder.diagnostics(), "TorvishSkins: Сайт молчит.\n");
  EXPECT_EQ(recorder.calls().back(), "launch 1.20.1 world=Остров");
}

TEST(LaunchSequence, TheGameEndingDecidesTheFinalStatus) {
  struct Case {
    std::string command;
    std::string status;
  };
  // The commands are shell text. In the last one, $$ is the shell's own process id, so the shell
  // kills itself and the status carries a signal instead of an exit code.
  const std::vector<Case> cases = {
      {"exit 0", "done Minecraft закрыт (100)"},
      {"exit 1",
       "error Minecraft завершился с ошибкой (exit code: 1). Подробности в журнале. (0)"},
      {"kill -9 $$",
       "error Minecraft завершился с ошибкой (signal: 9 (SIGKILL)). Подробности в журнале. (0)"},
  };
  for (const Case& c : cases) {
    Launch launch({});
    LaunchRecorder recorder(launch.service().state(), {.game_command = c.command});
    EXPECT_EQ(launch.run(recorder, LaunchKind::active_build), c.status) << c.command;
    // Checked first because the next line dereferences it. Whatever was at that path must be gone
    // after each kind of ending, the kill included.
    ASSERT_TRUE(recorder.natives()) << c.command;
    EXPECT_FALSE(fs::exists(*recorder.natives())) << c.command;
  }
}

TEST(LaunchSequence, WithoutThePresenceCellTheGameStillRunsToItsEnd) {
  Launch launch({});
  // The test depends on this: a local service leaves the presence cell unset, and the presence
  // steps must cope with that.
  ASSERT_FALSE(launch.service().state().presence.is_set());
  LaunchRecorder recorder(launch.service().state(), {});
  EXPECT_EQ(launch.run(recorder, LaunchKind::active_build), "done Minecraft закрыт (100)");
}

TEST(LaunchSequence, ThePresenceShowsTheGameThenTheMainMenu) {
  Launch launch({.managed = true, .site = true});
  auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
  // The sender moves into the cell and the receiver stays here. The sequence runs on this thread,
  // so both messages are already queued when run returns and try_receive has nothing to wait for.
  launch.service().state().presence.init_once([&] { return std::move(sender); });
  LaunchRecorder recorder(launch.service().state(), {});
  EXPECT_EQ(launch.run(recorder, LaunchKind::folder_map), "done Minecraft закрыт (100)");

  auto in_game = receiver.try_receive();
  ASSERT_TRUE(in_game);
  // The profile actually started, after the version and skin steps changed it.
  EXPECT_EQ(in_game->at("details"), "Map: Остров");
  // Built from the input's revision, 7, and not from the Minecraft profile, which appears in
  // large_text.
  EXPECT_EQ(in_game->at("state"), "Version: v7");
  EXPECT_EQ(in_game->at("assets").at("large_text"), "Minecraft skin-profile");
  auto idle = receiver.try_receive();
  ASSERT_TRUE(idle);
  EXPECT_EQ(*idle, discord::idle_activity());
  // Nothing is left after the game and idle messages, so exactly two were sent, in that order.
  EXPECT_FALSE(receiver.try_receive());
  EXPECT_FALSE(fs::exists(*recorder.natives()));
}

TEST(LaunchSequence, AGameThatNeverStartedSendsNoPresence) {
  Launch launch({});
  auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
  launch.service().state().presence.init_once([&] { return std::move(sender); });
  LaunchRecorder recorder(launch.service().state(), {.launch_error = "Java не найдена."});
  EXPECT_EQ(launch.run(recorder, LaunchKind::active_build), "error Java не найдена. (0)");
  // A failed launch ends the sequence before both presence steps, so not even the idle message is
  // sent.
  EXPECT_FALSE(receiver.try_receive());
}

// Each step that takes what an earlier step (or the request) left finds it
// missing when run out of its plan, and says so instead of reading nothing.
TEST(LaunchSteps, AStepWithoutTheResultItNeedsFailsAsALauncherFault) {
  // The function pointer lets a step be called directly, without the plan that would run the
  // earlier ones.
  struct Case {
    const char* name;
    Status (*step)(server::LaunchRun&);
    std::string missing;
  };
  const std::vector<Case> cases = {
      {"world", server::world_step, "the prepared instance"},
      {"title", server::title_step, "the prepared instance"},
      {"map_copy", server::map_copy_step, "the chosen world"},
      {"skin_loadlist", server::skin_loadlist_step, "the site client"},
      {"textures", server::textures_step, "the site client"},
      {"wait", server::wait_step, "the started game"},
      {"final_status", server::final_status_step, "the game's end"},
  };
  LocalService service;  // no site
  // Default services are enough here, because each step is expected to stop at its missing result.
  const server::LaunchServices services;
  for (const Case& c : cases) {
    // A new run for each step with just the state filled in, so no step finds a result left by
    // another.
    server::LaunchRun run{.input = {.state = service.shared_state()}, .services = services};
    const Status done = c.step(run);
    ASSERT_FALSE(done) << c.name;
    // For wait_step the part after the common text reads ": the started game is missing".
    EXPECT_EQ(done.error().whole(), std::string(server::kJobFailedText) + ": " + c.missing + " is missing")
        << c.name;
  }
}

}  // namespace
