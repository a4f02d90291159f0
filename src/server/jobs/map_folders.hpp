#pragma once
// Folders of installed catalog maps that the page commands "map-folder:" and
// "world-folder:" open: an instance's game folder and its worlds.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"

namespace server {

// <base>/maps/<id>/instances/<sha256> after checking both texts: the id 1 to
// 32 characters of "-", 0–9 and a–z that make a safe file name, the digest 64
// characters of 0–9 and a–f. Touches no file.
Result<std::filesystem::path> map_instance_dir(const AppState& state, std::string_view id,
                                               std::string_view sha256);

// The one world of a saves folder (an entry whose level.dat is a regular
// file); nothing when it holds none or several, or cannot be listed.
std::optional<std::filesystem::path> only_world_folder(const std::filesystem::path& saves);

// For "<id>:<sha256>": the game folder of that map's instance once it is
// ready (its catalog-ready marker is a file); nothing otherwise.
std::optional<std::filesystem::path> parse_map_folder_command(const AppState& state,
                                                              std::string_view rest);

// For "<id>:<sha256>": the only world of the ready instance's saves folder,
// else the saves folder itself; nothing when either folder is missing.
std::optional<std::filesystem::path> open_map_saves(const AppState& state, std::string_view rest);

}  // namespace server
