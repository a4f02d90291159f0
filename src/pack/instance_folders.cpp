#include "pack/instance_folders.hpp"

#include <algorithm>

#include "pack/game_folder.hpp"
#include "pack/instance_counts.hpp"
#include "platform/digest.hpp"
#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "storage/json_store.hpp"

namespace pack {

namespace fs = std::filesystem;

std::optional<Installed> read_build_json(const fs::path& dir) {
  const std::string name = dir.filename().string();
  if (!platform::is_lowercase_hex(name, 64)) return std::nullopt;
  if (!platform::is_directory_following_links(game_dir_of(dir))) return std::nullopt;
  auto stored = storage::load_json_file<std::optional<Installed>>(dir / kInstalledFileName);
  if (!stored || !*stored || (*stored)->id != name) return std::nullopt;
  return std::move(**stored);
}

std::optional<fs::path> only_world_folder(const fs::path& saves) {
  std::optional<fs::path> world;
  for (const platform::FolderEntry& entry : platform::readable_folder_entries(saves)) {
    if (!is_world_folder(saves / entry.name)) continue;
    if (world) return std::nullopt;
    world = saves / entry.name;
  }
  return world;
}

bool is_catalog_ready_instance(std::string_view sha256, bool marker_required, std::string_view name,
                               const fs::path& dir) {
  const auto record = read_build_json(dir);
  if (!record || record->id == sha256) return false;
  if (marker_required) return platform::is_regular_file_following_links(dir / kCatalogReadyMarker);
  return record->build.name == name;
}

bool has_other_instance(std::string_view sha256, bool marker_required, std::string_view name,
                        const fs::path& root) {
  return std::ranges::any_of(platform::readable_folder_entries(root), [&](const auto& entry) {
    return is_catalog_ready_instance(sha256, marker_required, name, root / entry.name);
  });
}

}  // namespace pack
