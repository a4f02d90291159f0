// The outcome of the wait in the status record.
#include <fmt/format.h>

#include "server/jobs/launch/exit_text.hpp"
#include "server/jobs/launch/launch_run.hpp"
#include "server/jobs/launch/launch_texts.hpp"

namespace server {

// Returns success even when the game failed, because that outcome belongs in the activity and is
// not a failure of this step.
Status final_status_step(LaunchRun& run) {
  SharedActivity& activity = run.input.state->activity;
  // Three outcomes follow: the wait itself failed, the game ended well, or it ended with a failing
  // status.
  const Result<platform::ExitStatus>& exit = *TRY(earlier_result(run.exit, "the game's end"));
  if (!exit) {
    set_activity(activity, ActivityState::error, exit.error().whole(), 0);
  } else if (exit->success()) {
    set_activity(activity, ActivityState::done, kGameClosedText, 100);
  } else {
    set_activity(activity, ActivityState::error,
                 fmt::format(kGameFailedText, exit_text(*exit, *run.services.system)), 0);
  }
  return {};
}

}  // namespace server
