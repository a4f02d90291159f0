#pragma once
// Makes a profile able to show the site's skins in game: the game folder's
// `mods` gets the launcher's CustomSkinLoader for the profile's loader, with
// an install receipt, unless the player keeps a copy of their own; plain
// Minecraft gets the generated Fabric profile the mod needs. Reports nothing;
// the caller shows its own status.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "skin_install/fabric_profile.hpp"

namespace skin_install {

struct SkinLoaderConfig {
  // The limit of each request to Modrinth, the Fabric services and the CDN.
  std::uint64_t timeout_seconds = 40;
  cloud::HttpAgentConfig agent;  // tests only
  FabricConfig fabric;
};

// Returns the profile id to launch: `selection`, the generated Fabric
// profile's id, or the runtime the receipt recorded. With an intact earlier
// install it asks no server.
Result<std::string> ensure_skin_loader(const std::filesystem::path& minecraft,
                                       const std::filesystem::path& game_folder,
                                       std::string_view selection,
                                       const SkinLoaderConfig& config = {});

}  // namespace skin_install
