// The real launcher on a virtual screen finds a Discord client in its
// runtime folder and shows the main menu there.
#include <cstdlib>

#include <gtest/gtest.h>

#include "discord/activities.hpp"
#include "discord/application_id.hpp"
#include "main/launcher_program.hpp"
#include "support/fake_discord.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(LauncherPresence, TheRunningLauncherShowsTheMainMenuInDiscord) {
  test_support::TempDir runtime;
  test_support::FakeDiscordServer discord(runtime / "discord-ipc-0");
  // This has to come before the launcher starts, as a running process does not see later changes
  // to its parent's environment.
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  main_test::LauncherHome home(main_test::free_local_port(), /*display=*/true);
  platform::ChildProcess launcher = home.start(main_test::test_build_program(), {});

  // The two frames are the handshake and the first activity. The outcome is asserted only after
  // the launcher was killed and waited for, so a failed test leaves no process behind.
  const bool shown = discord.wait_until([](const auto& frames) { return frames.size() >= 2; });
  (void)launcher.kill();
  (void)launcher.wait();
  ASSERT_TRUE(shown) << home.output();

  const auto frames = discord.frames();
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(frames[0].json(),
            storage::JsonValue({{"client_id", discord::kApplicationId}, {"v", 1}}));
  storage::JsonValue request = frames[1].json();
  EXPECT_EQ(request["cmd"], "SET_ACTIVITY");
  EXPECT_EQ(request["args"]["pid"], launcher.id());
  EXPECT_EQ(request["args"]["activity"], discord::idle_activity());
  // The line above would follow a changed text in the program; this literal fixes the words shown
  // to the user.
  EXPECT_EQ(request["args"]["activity"]["details"], "В главном меню");
}

}  // namespace
