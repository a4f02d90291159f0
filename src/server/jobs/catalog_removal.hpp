#pragma once
// Removing an installed catalog map: the instance of the digest the site
// publishes now goes, with its cached archive; its worlds are kept in the
// map's saved-worlds folder for the next install of that digest.

#include <memory>
#include <string_view>

#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"

namespace server {

// A map without that instance is removed already. Other digests of the map,
// their archives and every saved-worlds folder stay.
Status remove_catalog_build(AppState& state, std::string_view map_id);

}  // namespace server
