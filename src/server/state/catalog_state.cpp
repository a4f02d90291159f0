/*
 * Compares a map's published digest with the instance folders on disk, stopping at the first
 * answer: the exact instance, then another digest beside it, then the instance roots.
 */
#include "server/state/catalog_state.hpp"

#include "pack/instance_folders.hpp"
#include "platform/system.hpp"
#include "server/state/instance_folders.hpp"

namespace server {

namespace fs = std::filesystem;

namespace {

bool is_installed(const fs::path& dir) {
  // Both are needed: a folder with the marker but no readable build.json counts as not installed,
  // and so does one without the marker.
  return platform::is_regular_file_following_links(dir / pack::kCatalogReadyMarker) &&
         pack::read_build_json(dir).has_value();
}

}  // namespace

CatalogMapState catalog_map_state(const AppState& state, std::string_view id,
                                  std::string_view sha256, std::string_view name) {
  const auto dir = map_instance_dir(state, id, sha256);
  if (!dir) return {};
  if (is_installed(*dir)) return {.installed = true, .update_available = false};
  // A complete instance of another digest in the map's own instances folder.
  if (pack::has_other_instance(sha256, true, name, dir->parent_path())) {
    return {.installed = false, .update_available = true};
  }
  const InstanceRoots roots = map_instance_roots(state);
  // The second root is optional and is searched only when the first has no match.
  if (pack::has_other_instance(sha256, false, name, roots.first) ||
      (roots.second && pack::has_other_instance(sha256, false, name, *roots.second))) {
    return {.installed = false, .update_available = true};
  }
  return {};
}

}  // namespace server
