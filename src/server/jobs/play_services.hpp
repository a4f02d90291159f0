#pragma once
// What the desktop routes and the router use of the build, map and play
// services: the starters of the long operations, the map folder view and the
// checks on installed builds.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pack/installed.hpp"
#include "platform/app_error.hpp"
#include "server/jobs/desktop_requests.hpp"
#include "server/state/app_state.hpp"
#include "storage/json.hpp"
#include "user_maps/map_folder.hpp"

namespace server {

// Claims the activity and starts the play job for the active build (no
// target) or for a catalog map.
Status start_game(const std::shared_ptr<AppState>& state, const std::string& nickname,
                  std::optional<std::string> target);
Status start_catalog_job(const std::shared_ptr<AppState>& state, const CatalogMap& map,
                         CatalogAction action);
// `automatic` when the launcher starts it by itself after a sign-in.
Status start_build_job(const std::shared_ptr<AppState>& state, bool automatic);
Status start_map_launch(const std::shared_ptr<AppState>& state, const std::string& nickname,
                        const MapLaunch& launch);

// Stores the chosen map folder and returns the view of `get_maps`.
Result<storage::JsonValue> save_map_folder(AppState& state, const user_maps::MapFolder& folder);
// The map folder view: folder, version, worlds, versions and issue.
Result<storage::JsonValue> get_maps(AppState& state);

// The build when its game folder is a real folder, else none.
std::optional<pack::Installed> existing_active_build(std::optional<pack::Installed> build,
                                                     const AppState& state);
// True when the build's game folder cannot be examined or is not a real folder.
bool instance_missing(const AppState& state, const pack::Installed& build);
// The active build's game folder when it is a real folder, else the base
// folder. Creates nothing.
std::filesystem::path current_game_dir(const AppState& state);

}  // namespace server
