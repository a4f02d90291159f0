#pragma once
// An instance folder of a catalog map made ready to launch: its description
// checked against the published digest, the build's Minecraft version made
// complete (managed layout), the default map's one-time game settings, the
// skin loader with the site's skin source, and last the catalog-ready marker.

#include <filesystem>
#include <string>
#include <string_view>

#include "cloud/site_client.hpp"
#include "platform/app_error.hpp"
#include "server/state/activity.hpp"
#include "server/state/app_state.hpp"

namespace server {

// The catalog map every player has first.
inline constexpr char kDefaultMapId[] = "orchid";
// Written once the default map's one-time settings are in place.
inline constexpr char kDefaultsMarker[] = "orchid-defaults-v1";

// What one install hands to the preparation; it borrows everything.
struct CatalogBuildContext {
  std::string_view sha256;  // the published digest the instance must carry
  AppState& state;
  std::filesystem::path minecraft_dir;  // from a copy of the settings
  ActivityState stage;                  // the state word of every report
  std::string_view map_id;
  const cloud::SiteClient& site;
};

// Returns the profile id to launch. A failure leaves no new catalog-ready
// marker; option files are only ever replaced whole.
Result<std::string> finish_catalog_build(const CatalogBuildContext& context,
                                         const std::filesystem::path& instance);

}  // namespace server
