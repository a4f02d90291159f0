#include "pack/game_folder.hpp"

namespace pack {

std::filesystem::path instance_game_dir(const std::filesystem::path& root,
                                        const Installed& installed) {
  return root / kInstancesFolderName / installed.id / "game";
}

}  // namespace pack
