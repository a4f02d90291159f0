/*
 * Binds the game setup's settings to the functions that do the work, so that callers need to pass
 * only the folders, the version or the profile. The skin source function needs no settings and is
 * stored as it is.
 */
#include "server/jobs/setup_services.hpp"

#include "bootstrap/version_install.hpp"
#include "cloud/skin_loadlist.hpp"
#include "skin_install/skin_loader_install.hpp"

namespace server {

SetupServices real_setup_services(const AppState& state) {
  // Only a shorthand for the captures below: each closure takes its own copy of its settings, so
  // none refers back to `state`.
  const JobConfig& setup = state.jobs;
  return SetupServices{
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
  };
}

}  // namespace server
