#pragma once
// Whether a catalog map's published archive is installed and, if not,
// whether an older installation of the map is there to update. Computed
// from the instance folders on every request; nothing is kept.

#include <string_view>

#include "server/state/app_state.hpp"

namespace server {

struct CatalogMapState {
  bool installed = false;
  bool update_available = false;  // only when not installed
};

// Never fails: a bad id or digest, a missing or unreadable folder and a
// broken build.json all count as not installed and no update.
CatalogMapState catalog_map_state(const AppState& state, std::string_view id,
                                  std::string_view sha256, std::string_view name);

}  // namespace server
