#pragma once
// The launcher page's API under /api/desktop/: the status poll, the catalog
// and profile from the site, the settings change, the map folder and the
// starts of the long operations.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/request.hpp"
#include "server/routes/response.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Whether the GET route of `path` may wait for its answer: on the site (the
// catalog, the profile and its textures) or on the player's map folder.
bool desktop_get_waits(std::string_view path);

// Called after the desktop token was checked; 404 for a method or path it
// does not know.
ServerResponse route_desktop_request(const std::shared_ptr<AppState>& state, Request& request,
                                     std::string_view path, std::string_view token);

// Who is signed in: with a site, the site says; without one, the local
// account store.
Result<std::optional<std::string>> desktop_session(AppState& state, std::string_view token);

}  // namespace server
