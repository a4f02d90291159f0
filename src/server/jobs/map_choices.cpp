/*
 * Keeps the map preferences at one path under the data folder and builds the version list that the
 * map view shows and a play request is checked against.
 */
#include "server/jobs/map_choices.hpp"

#include <algorithm>

#include "game/installed_versions.hpp"
#include "storage/json_store.hpp"

namespace server {

namespace {

std::filesystem::path preferences_path(const AppState& state) {
  return state.data_dir / user_maps::kPreferencesFileName;
}

}  // namespace

Result<user_maps::Preferences> load_map_preferences(const AppState& state) {
  return storage::load_json_file<user_maps::Preferences>(preferences_path(state));
}

Status save_map_preferences(const AppState& state, const user_maps::Preferences& preferences) {
  return storage::save_json_file(preferences_path(state), preferences);
}

std::vector<std::string> map_play_versions(const AppState& state,
                                           const settings::Settings& settings) {
  auto versions = game::list_installed_versions(settings.minecraft);
  // The search prevents a duplicate: with a managed folder, {"1.20.4"} becomes {"1.21.1",
  // "1.20.4"}, while a list that already holds 1.21.1 keeps its order.
  if (state.managed_dir && std::ranges::find(versions, kManagedMapVersion) == versions.end()) {
    versions.insert(versions.begin(), kManagedMapVersion);
  }
  return versions;
}

}  // namespace server
