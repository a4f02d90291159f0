/*
 * Checks that every folder given expands to ten candidate socket paths, numbered 0 to 9, with the
 * folders kept in order and an empty list giving no paths.
 */
#include "discord/socket_paths.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DiscordSocketPaths, TenNamesPerFolderInFolderOrder) {
  const auto paths = discord::ipc_socket_paths({"/run/user/1000", "/tmp"});
  ASSERT_EQ(paths.size(), 20u);
  EXPECT_EQ(paths[0], "/run/user/1000/discord-ipc-0");
  EXPECT_EQ(paths[3], "/run/user/1000/discord-ipc-3");
  EXPECT_EQ(paths[9], "/run/user/1000/discord-ipc-9");
  EXPECT_EQ(paths[10], "/tmp/discord-ipc-0");
  EXPECT_EQ(paths[19], "/tmp/discord-ipc-9");
  EXPECT_TRUE(discord::ipc_socket_paths({}).empty());
}

}  // namespace
