/*
 * Reports the started game in the status record at progress 100 and always returns success.
 */
#include "server/jobs/launch/launch_run.hpp"
#include "server/jobs/launch/launch_texts.hpp"

namespace server {

Status running_step(LaunchRun& run) {
  set_activity(run.input.state->activity, ActivityState::running, kGameRunningText, 100);
  return {};
}

}  // namespace server
