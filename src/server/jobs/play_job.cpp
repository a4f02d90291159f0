/*
 * Turns a play request into a background job. start_game gathers what the job needs into one
 * LaunchRequest, with the settings copied at that moment, and hands it with the services to
 * start_job; on the job's thread run_play_job turns both into run_play's input.
 */
#include "server/jobs/play_job.hpp"

#include <utility>

#include "server/jobs/launch/launch_sequence.hpp"

namespace server {

void run_play_job(LaunchRequest request, const LaunchServices& services) {
  // Only the presence of a target counts: an empty but present id still selects catalog_map, while
  // an absent one gives active_build with an empty map_id.
  const LaunchKind kind = request.target ? LaunchKind::catalog_map : LaunchKind::active_build;
  run_play(LaunchInput{.state = std::move(request.state),
                       .settings = std::move(request.settings),
                       .nickname = std::move(request.nickname),
                       .kind = kind,
                       .map_id = request.target.value_or("")},
           services);
}

Status start_game(const std::shared_ptr<AppState>& state, const std::string& nickname,
                  std::optional<std::string> target, std::optional<LaunchServices> services,
                  const ThreadStarter& start_thread) {
  if (!services) services = real_launch_services(*state);
  LaunchRequest request{.settings = state->settings.copy(),
                        .nickname = nickname,
                        .target = std::move(target),
                        .state = state};
  return start_job(
      state, ActivityState::starting, kCheckingGameFilesText,
      [request = std::move(request), services = std::move(*services)]() mutable {
        // The request is moved out of the closure, so the closure serves a single run.
        run_play_job(std::move(request), services);
      },
      start_thread);
}

}  // namespace server
