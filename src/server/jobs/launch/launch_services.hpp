#pragma once
// The services a play calls: the real ones by default, stand-ins in tests.

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "cloud/site_client.hpp"
#include "game/launch.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/jobs/setup_services.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"

namespace server {

// A catalog map's install, whose preparation installs through the play's
// setup services.
using CatalogInstaller = std::function<Result<PreparedInstance>(
    const std::shared_ptr<AppState>&, const std::string& map_id, ActivityState stage,
    const SetupServices& setup)>;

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
