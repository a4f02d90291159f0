#include <iostream>

#include "bootstrap/version_install.hpp"
#include "cloud/site_textures.hpp"
#include "cloud/skin_loadlist.hpp"
#include "server/jobs/launch/launch_input.hpp"
#include "skin_install/skin_loader_install.hpp"

namespace server {

LaunchServices real_launch_services(const AppState& state) {
  const JobConfig& setup = state.jobs;
  return LaunchServices{
      .install_version =
          [config = setup.versions](const std::filesystem::path& minecraft,
                                   std::string_view version, bootstrap::ProgressReporter& reporter) {
            return bootstrap::ensure_version_installed(minecraft, version, reporter, config);
          },
      .install_skin_loader =
          [config = setup.skin_loader](const std::filesystem::path& minecraft,
                                       const std::filesystem::path& game_dir,
                                       std::string_view profile) {
            return skin_install::ensure_skin_loader(minecraft, game_dir, profile, config);
          },
      .sync_skin_loadlist = cloud::sync_skin_loadlist,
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
