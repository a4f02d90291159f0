#pragma once
// The game folder inside an instance folder, and where the game folder of an
// installed build lies under a root folder. Pure: the file system is not
// touched.

#include <filesystem>

#include "pack/installed.hpp"

namespace pack {

// The folder under a root that holds its instances, one per archive digest.
inline constexpr char kInstancesFolderName[] = "instances";

// The folder of an instance that the game runs in.
inline constexpr char kGameFolderName[] = "game";

// instance/game.
std::filesystem::path game_dir_of(const std::filesystem::path& instance);

// root/instances/<id>/game.
std::filesystem::path instance_game_dir(const std::filesystem::path& root,
                                        const Installed& installed);

}  // namespace pack
