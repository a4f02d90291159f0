#pragma once
// The play job: from a request to play a catalog map or the active build to
// the end of the game, every outcome left in the status record. Its steps
// are the plan of launch_plan.hpp.

#include <memory>
#include <optional>
#include <string>

#include "platform/app_error.hpp"
#include "server/jobs/job_starter.hpp"
#include "server/jobs/launch/launch_services.hpp"
#include "server/state/app_state.hpp"
#include "settings/settings.hpp"

namespace server {

inline constexpr char kCheckingGameFilesText[] = "Проверяем файлы Minecraft";

// Built when the request arrives; the job thread owns it.
struct LaunchRequest {
  settings::Settings settings = {};
  std::string nickname = {};
  std::optional<std::string> target = {};  // a catalog map id; none plays the active build
  std::shared_ptr<AppState> state = nullptr;
};

// The body of the job thread.
void run_play_job(LaunchRequest request, const LaunchServices& services);

// Claims the activity ("starting") and runs the play job for a catalog map
// or, without a target, the active build, with `services` (none: the real
// ones of `state`) on a thread from `start_thread`.
Status start_game(const std::shared_ptr<AppState>& state, const std::string& nickname,
                  std::optional<std::string> target,
                  std::optional<LaunchServices> services = std::nullopt,
                  const ThreadStarter& start_thread = platform::start_detached_thread);

}  // namespace server
