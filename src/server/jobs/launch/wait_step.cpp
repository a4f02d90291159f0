// Waits for the game without a time limit; the outcome, a failed wait
// included, is for the final status to show.
#include "server/jobs/launch/launch_run.hpp"

namespace server {

Status wait_step(LaunchRun& run) {
  run.exit.emplace(run.game->process().wait());
  return {};
}

}  // namespace server
