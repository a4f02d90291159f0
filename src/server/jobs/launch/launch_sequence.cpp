#include "server/jobs/launch/launch_sequence.hpp"

#include <utility>

#include "server/jobs/default_map.hpp"
#include "server/jobs/launch/launch_run.hpp"

namespace server {

namespace {

void run_steps(LaunchInput input, const LaunchServices& services, bool sequence_only) {
  const AppState& state = *input.state;
  const LaunchConditions conditions{.kind = input.kind,
                                    .managed_layout = state.managed_dir.has_value(),
                                    .site = state.site.has_value(),
                                    .default_map = input.map_id == kDefaultMapId,
                                    .sequence_only = sequence_only};
  LaunchRun run{.input = std::move(input), .services = services};
  if (auto done = run_plan(launch_plan(conditions), run); !done) {
    // The ending of a play that fails before its game started: "error", the
    // whole error chain, progress 0, and no presence.
    set_activity(run.input.state->activity, ActivityState::error, done.error().whole(), 0);
  }
  // The release: the game's handles closed and its natives folder removed,
  // after the final status.
  run.game.reset();
}

}  // namespace

void run_play(LaunchInput input, const LaunchServices& services) {
  run_steps(std::move(input), services, /*sequence_only=*/false);
}

void run_launch_sequence(LaunchInput input, const LaunchServices& services) {
  run_steps(std::move(input), services, /*sequence_only=*/true);
}

}  // namespace server
