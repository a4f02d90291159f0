#pragma once
// The folders that the page commands "map-folder:" and "world-folder:"
// open. Their text, "<id>:<sha256>", comes from the page, so only a checked
// id and digest become a path. Nothing here fails or writes.

#include <filesystem>
#include <optional>
#include <string_view>

#include "server/state/app_state.hpp"

namespace server {

// The game folder of the map's instance at that digest once it is complete
// (its catalog-ready marker is a file and game a folder); nothing otherwise.
std::optional<std::filesystem::path> parse_map_folder_command(const AppState& state,
                                                              std::string_view text);

// The only world of that game folder's saves folder, else the saves folder
// itself; nothing when either folder is missing.
std::optional<std::filesystem::path> open_map_saves(const AppState& state, std::string_view text);

}  // namespace server
