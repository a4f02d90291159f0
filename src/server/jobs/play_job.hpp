#pragma once
// The play job: from a request to play a catalog map or the active build to
// the end of the game, every outcome left in the status record.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app_error.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/jobs/job_starter.hpp"
#include "server/jobs/launch/launch_input.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"

namespace server {

inline constexpr char kCheckingGameFilesText[] = "Проверяем файлы Minecraft";
inline constexpr char kInstallBuildFirstText[] = "Сначала установите сборку.";

// Built when the request arrives; the job thread owns it.
struct LaunchRequest {
  settings::Settings settings = {};
  std::string nickname = {};
  std::optional<std::string> target = {};  // a catalog map id; none plays the active build
  std::shared_ptr<AppState> state = nullptr;
};

using CatalogInstaller = std::function<Result<PreparedInstance>(
    const std::shared_ptr<AppState>&, const std::string& map_id, ActivityState stage, bool force)>;

struct PlayServices {
  CatalogInstaller install_catalog = {};
  LaunchServices launch = {};
};

// The catalog install and the real launch services of `state`.
PlayServices real_play_services(const AppState& state);

// The body of the job thread.
void run_play_job(LaunchRequest request, const PlayServices& services);

// Claims the activity ("starting") and runs the play job with `services` on
// a thread from `start_thread`.
Status start_game(const std::shared_ptr<AppState>& state, const std::string& nickname,
                  std::optional<std::string> target, PlayServices services,
                  const ThreadStarter& start_thread);

}  // namespace server
