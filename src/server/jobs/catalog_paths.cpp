/*
 * Derives a map's paths from its instance folder, so the checks and layout of `map_instance_dir`
 * hold for all of them.
 */
#include "server/jobs/catalog_paths.hpp"

#include <string>
#include <system_error>

#include "cloud/archive_download.hpp"
#include "server/state/instance_folders.hpp"

namespace server {

namespace fs = std::filesystem;

Result<CatalogPaths> catalog_paths(const AppState& state, std::string_view map_id,
                                   std::string_view sha256) {
  CatalogPaths paths;
  paths.instance = TRY(map_instance_dir(state, map_id, sha256));
  // Two steps up from <map folder>/instances/<sha256> drop the digest and then "instances".
  paths.map_folder = paths.instance.parent_path().parent_path();
  paths.saved_worlds = paths.map_folder / "saved-worlds" / fs::path(sha256);
  paths.archive = paths.map_folder / cloud::kDownloadsFolderName / (std::string(sha256) + ".zip");
  return paths;
}

bool path_exists(const fs::path& path) {
  std::error_code error;
  // The error-code overload does not throw; a failed query counts as absent.
  return fs::exists(path, error);
}

}  // namespace server
