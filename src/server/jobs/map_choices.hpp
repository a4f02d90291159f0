#pragma once
// What the map folder view and the map play request share: the stored
// preferences in maps.json and the Minecraft versions a world may be played
// with.

#include <string>
#include <vector>

#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"
#include "user_maps/preferences.hpp"

namespace server {

// The version the managed layout installs on demand, offered even when it is
// not installed yet.
inline constexpr char kManagedMapVersion[] = "1.21.1";

// maps.json of the data folder; a missing file is nothing chosen.
Result<user_maps::Preferences> load_map_preferences(const AppState& state);
Status save_map_preferences(const AppState& state, const user_maps::Preferences& preferences);

// The launchable versions of the settings' Minecraft folder, newest first;
// with a managed folder the managed version leads when it is not among them.
std::vector<std::string> map_play_versions(const AppState& state,
                                           const settings::Settings& settings);

}  // namespace server
