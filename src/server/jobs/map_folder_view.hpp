#pragma once
// The player's own map folder as the local API shows it and chooses it.

#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"
#include "storage/json.hpp"
#include "user_maps/map_folder.hpp"

namespace server {

// The map folder view: folder, version, worlds, versions and issue.
Result<storage::JsonValue> get_maps(AppState& state);

// Stores the chosen map folder and returns the view of `get_maps`.
Result<storage::JsonValue> save_map_folder(AppState& state, const user_maps::MapFolder& folder);

}  // namespace server
