// Waits for the game without a time limit; the outcome, a failed wait
// included, is for the final status to show.
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status wait_step(LaunchRun& run) {
  game::LaunchedGame* game = TRY(earlier_result(run.game, "the started game"));
  run.exit.emplace(game->process().wait());
  return {};
}

}  // namespace server
