// The game process, started in the game folder with the settings copied for
// this launch.
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status start_step(LaunchRun& run) {
  const LaunchInput& input = run.input;
  const game::LaunchTarget target{
      .game_directory = input.game_dir, .profile_id = input.profile, .world = input.world};
  run.game.emplace(TRY(run.services.launch_game(input.state->data_dir, target, input.settings,
                                                input.nickname)));
  return {};
}

}  // namespace server
