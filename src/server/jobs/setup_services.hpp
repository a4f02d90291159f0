#pragma once
// What makes a game folder ready to start, for the catalog preparation and
// for the launch alike: the version files, the skin loader and the site's
// skin source. The real ones by default, stand-ins in tests.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "bootstrap/progress_reporter.hpp"
#include "cloud/site_client.hpp"
#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"

namespace server {

struct SetupServices {
  // Returns the profile to start (Forge's or the generated Fabric profile).
  std::function<Result<std::string>(const std::filesystem::path& minecraft,
                                    std::string_view version, bootstrap::ProgressReporter&)>
      install_version = {};
  // Returns the profile to start, which the mod may change.
  std::function<Result<std::string>(const std::filesystem::path& minecraft,
                                    const std::filesystem::path& game_dir, std::string_view profile)>
      install_skin_loader = {};
  std::function<Status(const cloud::SiteClient&, const std::filesystem::path& game_dir)>
      sync_skin_loadlist = {};
};

// The real services, with the game setup's settings of `state`.
SetupServices real_setup_services(const AppState& state);

}  // namespace server
