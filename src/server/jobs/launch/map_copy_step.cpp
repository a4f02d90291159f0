// A world of the player's map folder is played from its library copy, made
// now or reused; the copy writes no status.
#include "server/jobs/launch/launch_run.hpp"
#include "server/jobs/map_play_job.hpp"
#include "user_maps/map_library.hpp"

namespace server {

Status map_copy_step(LaunchRun& run) {
  const AppState& state = *run.input.state;
  const user_maps::MapEntry* entry = TRY(earlier_result(run.input.entry, "the chosen world"));
  run.input.game_dir = TRY(
      user_maps::prepare_map_copy(map_library_root(state, *entry), *entry, *state.jobs.files));
  return {};
}

}  // namespace server
