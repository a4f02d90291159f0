#pragma once
// The worlds of the player's map folder: a folder holding world folders (a
// game's saves), or a single world folder.

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "user_maps/map_entry.hpp"

namespace user_maps {

// The entry of `folder` when it is a world: its level.dat is a regular file
// that is not a link. Nothing when it is not a world; an error only when
// the world's canonical path cannot be read.
Result<std::optional<MapEntry>> map_entry_from_folder(const std::filesystem::path& folder);

// The worlds in display order. The folder must be absolute and a folder
// (links followed). A folder that is itself a world is the one entry;
// otherwise its sub-folders that are worlds, links among them left out.
Result<std::vector<MapEntry>> list_maps(const std::filesystem::path& folder,
                                        platform::PathRules rules = platform::host().path_rules);

}  // namespace user_maps
