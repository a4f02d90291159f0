/*
 * Fills the table of services a play calls. Only the setup services are built from `state`; the
 * other entries are plain functions or lambdas without captures that receive their data at call
 * time.
 */
#include "server/jobs/launch/launch_services.hpp"

#include <iostream>

#include "cloud/site_textures.hpp"

namespace server {

LaunchServices real_launch_services(const AppState& state) {
  return LaunchServices{
      .setup = real_setup_services(state),
      .install_catalog =
          [](const std::shared_ptr<AppState>& played, const std::string& map_id, ActivityState stage,
             const SetupServices& setup) {
            // CatalogInstaller has no force parameter, so a play passes false here every time.
            return install_catalog_build(played, map_id, stage, /*force=*/false, setup);
          },
      .install_textures = cloud::install_site_textures,
      .launch_game =
          [](const std::filesystem::path& data_dir, const game::LaunchTarget& target,
             const settings::Settings& settings, std::string_view nickname) {
            return game::launch_game(data_dir, target, settings, nickname);
          },
      .diagnostics = &std::cerr,
  };
}

}  // namespace server
