#pragma once
// The folders and files of one catalog map at one published digest.

#include <filesystem>
#include <string_view>

#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"

namespace server {

struct CatalogPaths {
  std::filesystem::path instance;      // <base>/maps/<id>/instances/<sha256>
  std::filesystem::path map_folder;    // <base>/maps/<id>
  std::filesystem::path saved_worlds;  // <map folder>/saved-worlds/<sha256>
  std::filesystem::path archive;       // <map folder>/downloads/<sha256>.zip
};

// After the checks of map_instance_dir; touches no file.
Result<CatalogPaths> catalog_paths(const AppState& state, std::string_view map_id,
                                   std::string_view sha256);

// The system reports something at `path`, links followed.
bool path_exists(const std::filesystem::path& path);

}  // namespace server
