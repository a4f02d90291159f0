#pragma once
// Where the game folder of an installed build lies under a root folder.

#include <filesystem>

#include "pack/installed.hpp"

namespace pack {

// The folder under a root that holds its instances, one per archive digest.
inline constexpr char kInstancesFolderName[] = "instances";

// root/instances/<id>/game. Pure: the file system is not touched.
std::filesystem::path instance_game_dir(const std::filesystem::path& root,
                                        const Installed& installed);

}  // namespace pack
