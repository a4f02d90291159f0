#pragma once
// The settings change of the launcher page.

#include "server/http/request.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Reads the new settings from the body (missing members take the defaults),
// keeps the managed paths in the managed layout, checks, saves settings.json
// and only then replaces the settings in memory. A refused change leaves the
// file and the settings in memory as they were.
Status apply_settings_request(AppState& state, Request& request);

}  // namespace server
