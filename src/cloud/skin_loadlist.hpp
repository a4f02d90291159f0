#pragma once
// The site's skin service as the first source of CustomSkinLoader's list in a
// game folder that holds the mod, so the game asks the site before any other
// source.

#include <filesystem>

#include "cloud/site_client.hpp"
#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace cloud {

// The site's entry: name "TorvishSkins", type "CustomSkinAPI" and the root
// "<origin>/csl/".
storage::JsonValue site_skin_api_source(std::string_view origin);

// Removes every object named "Torvish" or "TorvishSkins", whatever its other
// members; everything else keeps its order.
void drop_site_api_sources(storage::JsonValue& loadlist);

// Without a CustomSkinLoader jar in `mods` nothing is read or written. A
// missing configuration file becomes the default list with the Mojang
// source; a list already led by the exact site entry is left as it is.
Status sync_skin_loadlist(const SiteClient& client, const std::filesystem::path& game_folder);

}  // namespace cloud
