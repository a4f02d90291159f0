/*
 * Builds the candidate paths folder by folder, so two folders give twenty paths, with the first
 * folder's ten before the second's.
 */
#include "discord/socket_paths.hpp"

#include <string>

namespace discord {

std::vector<std::filesystem::path> ipc_socket_paths(
    const std::vector<std::filesystem::path>& folders) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(folders.size() * kSocketNamesPerFolder);
  for (const auto& folder : folders) {
    for (int n = 0; n < kSocketNamesPerFolder; ++n) {
      paths.push_back(folder / ("discord-ipc-" + std::to_string(n)));
    }
  }
  return paths;
}

}  // namespace discord
