#pragma once
// What one launch of the game starts, and the services it calls: the real
// ones by default, stand-ins in tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "bootstrap/progress_reporter.hpp"
#include "cloud/site_client.hpp"
#include "game/launch.hpp"
#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "server/jobs/launch/launch_plan.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"

namespace server {

// Worked out by the job before the launch; the sequence owns it.
struct LaunchInput {
  std::shared_ptr<AppState> state = nullptr;
  settings::Settings settings = {};  // copied when the request arrived
  std::string nickname = {};
  std::filesystem::path game_dir = {};
  std::string profile = {};              // replaced by the version and skin steps
  std::optional<std::string> world = {}; // a folder of saves, for quick play
  std::string title = {};                // shown by the in-game presence
  std::optional<std::uint32_t> revision = {};  // the published build's, when known
  LaunchKind kind = LaunchKind::folder_map;
};

struct LaunchServices {
  std::function<Result<std::string>(const std::filesystem::path& minecraft,
                                    std::string_view version, bootstrap::ProgressReporter&)>
      install_version = {};
  std::function<Result<std::string>(const std::filesystem::path& minecraft,
                                    const std::filesystem::path& game_dir, std::string_view profile)>
      install_skin_loader = {};
  std::function<Status(const cloud::SiteClient&, const std::filesystem::path& game_dir)>
      sync_skin_loadlist = {};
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
