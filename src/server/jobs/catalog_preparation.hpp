#pragma once
// An instance folder of a catalog map made ready to launch, as a plan of
// named steps: its description checked against the published digest, the
// build's Minecraft version made complete (managed layout), the default
// map's one-time game settings, the skin loader with the site's skin source,
// and last the catalog-ready marker.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/site_client.hpp"
#include "platform/app_error.hpp"
#include "server/jobs/setup_services.hpp"
#include "server/state/activity.hpp"
#include "server/state/app_state.hpp"

namespace server {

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
  const SetupServices& services;
};

// What decides the preparation's steps.
struct PreparationConditions {
  bool managed_layout = false;  // the version files are made complete
  bool default_map = false;     // the one-time settings are applied
};

// The names of the steps the preparation runs under `conditions`, in order.
std::vector<std::string> preparation_plan(const PreparationConditions& conditions);

// Returns the profile id to launch. A failure leaves no new catalog-ready
// marker; option files are only ever replaced whole.
Result<std::string> finish_catalog_build(const CatalogBuildContext& context,
                                         const std::filesystem::path& instance);

}  // namespace server
