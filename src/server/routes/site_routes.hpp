#pragma once
// The desktop routes that show what the site holds: the catalog with the
// local state of each map, the account summary and the profile textures.

#include <string_view>

#include "server/routes/response.hpp"
#include "server/state/app_state.hpp"

namespace server {

// The site's catalog, each map marked installed or with an update available.
ServerResponse catalog_reply(AppState& state);
ServerResponse profile_reply(AppState& state, std::string_view token);
ServerResponse profile_texture_reply(AppState& state, std::string_view token, bool cape);

}  // namespace server
