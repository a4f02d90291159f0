/*
 * Joins the base folder with fixed folder names, and lets a map id or digest into a path after
 * both are checked.
 */
#include "server/state/instance_folders.hpp"

#include "pack/game_folder.hpp"
#include "pack/names.hpp"
#include "platform/digest.hpp"

namespace server {

namespace fs = std::filesystem;

Result<fs::path> map_instance_dir(const AppState& state, std::string_view id,
                                  std::string_view sha256) {
  // Both texts become folder names below, so a failed check returns before a path is built.
  if (!pack::is_valid_map_id(id) || !platform::is_lowercase_hex(sha256, 64)) {
    return fail(kBadMapDescriptionText);
  }
  return base_dir(state) / kMapsFolderName / fs::path(id) / pack::kInstancesFolderName /
         fs::path(sha256);
}

InstanceRoots map_instance_roots(const AppState& state) {
  return {base_dir(state) / pack::kInstancesFolderName, state.older_instances_root};
}

}  // namespace server
