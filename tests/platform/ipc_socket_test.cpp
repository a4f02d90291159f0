/*
 * Checks the ordered folder list that discord_ipc_folders derives from an environment, and that
 * IpcSocket::connect reports failure for paths with no server behind them.
 */
#include "platform/ipc_socket.hpp"

#include <gtest/gtest.h>

#include "support/fixed_environment.hpp"

namespace {

using test_support::FixedEnvironment;

TEST(DiscordIpcFolders, RuntimeFolderAndPackagedClientsThenTemporaryFolders) {
  struct Case {
    const char* name;
    FixedEnvironment environment;
    std::vector<std::filesystem::path> folders;
  };
  const Case cases[] = {
      {"all set",
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"TMPDIR", "/var/tmp"}},
       {"/run/user/1000", "/run/user/1000/app/com.discordapp.Discord",
        "/run/user/1000/snap.discord", "/var/tmp", "/tmp"}},
      {"nothing set", {}, {"/tmp"}},
      {"relative values skipped",
       {{"XDG_RUNTIME_DIR", "run/user"}, {"TMPDIR", "tmp"}},
       {"/tmp"}},
      {"TMPDIR naming /tmp kept once", {{"TMPDIR", "/tmp"}}, {"/tmp"}},
  };
  for (const auto& c : cases) {
    // Whole vectors are compared, so order and repeats count: a list of /tmp twice would fail the
    // last case.
    EXPECT_EQ(platform::discord_ipc_folders(c.environment), c.folders) << c.name;
  }
}

TEST(IpcSocket, NoServerAtThePath) {
  // The empty path goes through the same check, so it too must come back as a failure.
  for (const char* path : {"/nonexistent-folder/discord-ipc-0", ""}) {
    EXPECT_FALSE(platform::IpcSocket::connect(path)) << path;
  }
  // Longer than a socket address can hold.
  EXPECT_FALSE(platform::IpcSocket::connect("/tmp/" + std::string(200, 'x')));
}

}  // namespace
