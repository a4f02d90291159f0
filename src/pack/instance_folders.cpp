#include "pack/instance_folders.hpp"

#include <system_error>

#include "pack/game_folder.hpp"
#include "pack/instance_counts.hpp"
#include "platform/digest.hpp"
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

std::optional<fs::path> find_world_folder(fs::directory_iterator& listing) {
  std::error_code error;
  for (; listing != fs::directory_iterator(); listing.increment(error)) {
    if (error) return std::nullopt;
    if (is_world_folder(listing->path())) {
      fs::path world = listing->path();
      listing.increment(error);
      if (error) listing = fs::directory_iterator();
      return world;
    }
  }
  return std::nullopt;
}

std::optional<fs::path> only_world_folder(const fs::path& saves) {
  std::error_code error;
  fs::directory_iterator listing(saves, error);
  if (error) return std::nullopt;
  auto first = find_world_folder(listing);
  if (!first || find_world_folder(listing)) return std::nullopt;
  return first;
}

bool is_catalog_ready_instance(std::string_view sha256, bool marker_required, std::string_view name,
                               const fs::directory_entry& entry) {
  const auto record = read_build_json(entry.path());
  if (!record || record->id == sha256) return false;
  if (marker_required) {
    return platform::is_regular_file_following_links(entry.path() / kCatalogReadyMarker);
  }
  return record->build.name == name;
}

bool has_other_map_instance(std::string_view sha256, std::string_view name, const fs::path& root) {
  std::error_code error;
  fs::directory_iterator listing(root, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    if (is_catalog_ready_instance(sha256, false, name, *listing)) return true;
  }
  return false;
}

}  // namespace pack
