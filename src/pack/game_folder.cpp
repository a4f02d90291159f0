/*
 * Joins path parts; instance_game_dir builds on game_dir_of, so both agree on the game folder's
 * place inside an instance.
 */
#include "pack/game_folder.hpp"

namespace pack {

std::filesystem::path game_dir_of(const std::filesystem::path& instance) {
  return instance / kGameFolderName;
}

std::filesystem::path instance_game_dir(const std::filesystem::path& root,
                                        const Installed& installed) {
  return game_dir_of(root / kInstancesFolderName / installed.id);
}

}  // namespace pack
