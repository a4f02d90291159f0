#pragma once
// The catalog map every player has first, and what a play without a named
// map plays.

#include <optional>
#include <string>

#include "server/state/app_state.hpp"

namespace server {

// The identifier of the site's default map.
inline constexpr char kDefaultMapId[] = "orchid";

std::string default_map_id();

// The map a play without a named map plays: the default map in the managed
// layout, else none (the active build).
std::optional<std::string> default_play_target(const AppState& state);

}  // namespace server
