#include "server/jobs/launch/launch_sequence.hpp"

#include <utility>

#include "server/jobs/launch/launch_run.hpp"

namespace server {

namespace {

Status run_step(LaunchStep step, LaunchRun& run) {
  switch (step) {
    case LaunchStep::version: return version_step(run);
    case LaunchStep::skin_loader: return skin_loader_step(run);
    case LaunchStep::textures: return textures_step(run);
    case LaunchStep::start: return start_step(run);
    case LaunchStep::running: return running_step(run);
    case LaunchStep::game_presence: return game_presence_step(run);
    case LaunchStep::wait: return wait_step(run);
    case LaunchStep::idle_presence: return idle_presence_step(run);
    case LaunchStep::final_status: return final_status_step(run);
  }
  return {};
}

}  // namespace

void end_with_error(SharedActivity& activity, const AppError& error) {
  set_activity(activity, ActivityState::error, error.whole(), 0);
}

void run_launch_sequence(LaunchInput input, const LaunchServices& services) {
  const AppState& state = *input.state;
  const auto steps = launch_steps({.kind = input.kind,
                                   .managed_layout = state.managed_dir.has_value(),
                                   .site = state.site.has_value()});
  LaunchRun run{.input = std::move(input), .services = services};
  for (LaunchStep step : steps) {
    if (auto done = run_step(step, run); !done) {
      end_with_error(run.input.state->activity, done.error());
      break;
    }
  }
  // The release: the game's handles closed and its natives folder removed,
  // after the final status.
  run.game.reset();
}

}  // namespace server
