#pragma once
// The signed-in player's own skin and cape from the site, stored in a game
// folder where CustomSkinLoader reads local files, and put first in the
// mod's list of sources, ahead of the site's skin service.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "cloud/site_client.hpp"
#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace cloud {

inline constexpr std::size_t kSiteTextureLimit = 6 * 1024 * 1024;

// A nickname the textures are asked for: 3 to 16 ASCII letters, digits or
// '_', and a name a folder may have.
bool is_texture_nickname(std::string_view nickname);

// The player's entry: local files under TorvishSkins/{USERNAME}/ (the mod
// fills in the name) with the model the site gave.
storage::JsonValue user_texture_source(std::string_view nickname, bool slim);

// Removes every player's entry (named "TorvishSkins · " and a nickname);
// everything else keeps its order.
void drop_user_texture_sources(storage::JsonValue& loadlist);

// Without the mod's configuration file in the game folder nothing is fetched
// but the texture profile and nothing is written. A failure leaves what was
// written before it; the list changes only once both images are in place.
Status install_site_textures(const SiteClient& client, const std::filesystem::path& game_folder,
                             std::string_view nickname);

}  // namespace cloud
