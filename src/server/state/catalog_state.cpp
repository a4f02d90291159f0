#include "server/state/catalog_state.hpp"

#include <system_error>

#include "pack/instance_folders.hpp"
#include "platform/system.hpp"
#include "server/state/instance_folders.hpp"

namespace server {

namespace fs = std::filesystem;

namespace {

bool is_installed(const fs::path& dir) {
  return platform::is_regular_file_following_links(dir / pack::kCatalogReadyMarker) &&
         pack::read_build_json(dir).has_value();
}

// A complete instance of another digest in the map's own instances folder.
bool has_complete_other_instance(const fs::path& instances, std::string_view sha256,
                                 std::string_view name) {
  std::error_code error;
  fs::directory_iterator listing(instances, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    if (pack::is_catalog_ready_instance(sha256, true, name, *listing)) return true;
  }
  return false;
}

}  // namespace

CatalogMapState catalog_map_state(const AppState& state, std::string_view id,
                                  std::string_view sha256, std::string_view name) {
  const auto dir = map_instance_dir(state, id, sha256);
  if (!dir) return {};
  if (is_installed(*dir)) return {.installed = true, .update_available = false};
  if (has_complete_other_instance(dir->parent_path(), sha256, name)) {
    return {.installed = false, .update_available = true};
  }
  const InstanceRoots roots = map_instance_roots(state);
  if (pack::has_other_map_instance(sha256, name, roots.first) ||
      (roots.second && pack::has_other_map_instance(sha256, name, *roots.second))) {
    return {.installed = false, .update_available = true};
  }
  return {};
}

}  // namespace server
