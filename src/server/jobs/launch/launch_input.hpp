#pragma once
// What one play starts with, and the services it calls: the real ones by
// default, stand-ins in tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cloud/site_client.hpp"
#include "game/launch.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/jobs/launch/launch_plan.hpp"
#include "server/jobs/setup_services.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"
#include "user_maps/map_entry.hpp"

namespace server {

// Built by the job from its request; the run owns it. The job's first
// steps fill in the game folder and what goes with it, unless the job
// already knows them.
struct LaunchInput {
  std::shared_ptr<AppState> state = nullptr;
  settings::Settings settings = {};  // copied when the request arrived
  std::string nickname = {};
  LaunchKind kind = LaunchKind::folder_map;
  std::string map_id = {};                              // a catalog map's id
  std::optional<user_maps::MapEntry> entry = {};        // a folder map's world
  std::filesystem::path game_dir = {};
  std::string profile = {};              // replaced by the version and skin steps
  std::optional<std::string> world = {}; // a folder of saves, for quick play
  std::string title = {};                // shown by the in-game presence
  std::optional<std::uint32_t> revision = {};  // the published build's, when known
};

using CatalogInstaller = std::function<Result<PreparedInstance>(
    const std::shared_ptr<AppState>&, const std::string& map_id, ActivityState stage, bool force)>;

struct LaunchServices {
  SetupServices setup = {};
  CatalogInstaller install_catalog = {};
  std::function<Status(const cloud::SiteClient&, const std::filesystem::path& game_dir,
                       std::string_view nickname)>
      install_textures = {};
  std::function<Result<game::LaunchedGame>(const std::filesystem::path& data_dir,
                                           const game::LaunchTarget&, const settings::Settings&,
                                           std::string_view nickname)>
      launch_game = {};
  // Receives the line of a texture failure.
  std::ostream* diagnostics = nullptr;
  // Decides how an exit code is written.
  const platform::Platform* system = &platform::host();
};

// The real services, with the game setup's settings of `state`.
LaunchServices real_launch_services(const AppState& state);

}  // namespace server
