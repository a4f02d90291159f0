/*
 * Claims the activity, then hands the wrapped body to the starter. A refused claim returns before
 * any thread is asked for.
 */
#include "server/jobs/job_starter.hpp"

#include <utility>

#include "server/state/activity_setters.hpp"

namespace server {

Status start_job(const std::shared_ptr<AppState>& state, ActivityState claim, std::string message,
                 std::function<void()> body, const ThreadStarter& start_thread) {
  TRY(begin_operation(state->activity, claim, std::move(message)));
  auto started = start_thread([state, body = std::move(body)] {
    // An exception leaving a thread's function would end the whole process, so it becomes an
    // "error" state here.
    try {
      body();
    } catch (...) {
      set_activity(state->activity, ActivityState::error, kJobFailedText, 0);
    }
  });
  if (!started) {
    AppError error = std::move(started.error()).context(kJobNotStartedText);
    set_activity(state->activity, ActivityState::error, error.whole(), 0);
    return std::unexpected(std::move(error));
  }
  return {};
}

}  // namespace server
