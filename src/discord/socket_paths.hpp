#pragma once
// Where the Discord client's socket may be: every folder in the given order,
// and in each the names discord-ipc-0 to discord-ipc-9.

#include <filesystem>
#include <vector>

namespace discord {

inline constexpr int kSocketNamesPerFolder = 10;

std::vector<std::filesystem::path> ipc_socket_paths(
    const std::vector<std::filesystem::path>& folders);

}  // namespace discord
