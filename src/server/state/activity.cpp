/*
 * Turns the status record into the JSON the page reads and drops a download rate that has gone
 * stale. A reply copies the record under its lock, hides the stale rate in that copy and only then
 * converts it, so the shared record keeps its rate.
 */
#include "server/state/activity.hpp"

namespace server {

std::string_view activity_state_text(ActivityState state) {
  switch (state) {
    case ActivityState::idle:
      return "idle";
    case ActivityState::starting:
      return "starting";
    case ActivityState::installing:
      return "installing";
    case ActivityState::running:
      return "running";
    case ActivityState::done:
      return "done";
    case ActivityState::error:
      return "error";
  }
  // Reached only by a value outside the enum.
  return "error";
}

storage::JsonValue download_progress_to_value(const DownloadProgress& download) {
  storage::JsonValue value = {{"received", download.received}, {"total", download.total}};
  // Without a rate the member is absent, not null.
  if (download.bytes_per_second) value["bytesPerSecond"] = *download.bytes_per_second;
  return value;
}

storage::JsonValue activity_to_value(const Activity& activity) {
  // The percent goes in as a wider integer so it is always written as a number.
  storage::JsonValue value = {{"state", activity_state_text(activity.state)},
                              {"message", activity.message},
                              {"progress", static_cast<unsigned>(activity.progress)}};
  if (activity.download) value["download"] = download_progress_to_value(*activity.download);
  return value;
}

Activity clone_activity(const Activity& activity) { return activity; }

void hide_stale_rate(Activity& copy, const platform::Clock& clock) {
  if (!copy.download || !copy.rate_time) return;
  // A rate given at 10.0 s still shows at 13.0 s and is gone at 13.1 s.
  if (clock.monotonic_now() - *copy.rate_time > kRateFreshFor) {
    copy.download->bytes_per_second.reset();
  }
}

}  // namespace server
