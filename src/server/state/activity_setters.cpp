/*
 * Makes each change of the status record inside one locked call, which ends by showing the
 * finished record to the watcher. A job claims the record with begin_operation and then reports
 * through the two setters, which do not check the state they replace.
 */
#include "server/state/activity_setters.hpp"

namespace server {

bool is_busy_state(ActivityState state) {
  return state == ActivityState::starting || state == ActivityState::installing ||
         state == ActivityState::running;
}

Status begin_operation(SharedActivity& activity, ActivityState state, std::string message) {
  return activity.with([&](Activity& record) -> Status {
    if (is_busy_state(record.state)) return fail(kBusyText);
    record = Activity{.state = state, .message = std::move(message)};
    activity.changed(record);
    return {};
  });
}

void set_activity(SharedActivity& activity, ActivityState state, std::string message,
                  std::uint8_t progress) {
  activity.with([&](Activity& record) {
    // With 500 of 500 received, a report of "installing" keeps the figures; with 300 of 500, or a
    // report of "done", they go.
    const bool keep_figures =
        record.download && record.download->received == record.download->total &&
        (state == ActivityState::starting || state == ActivityState::installing);
    if (keep_figures) {
      record.download->bytes_per_second.reset();
    } else {
      record.download.reset();
    }
    record.state = state;
    record.message = std::move(message);
    record.progress = progress;
    record.rate_time.reset();
    activity.changed(record);
  });
}

void set_activity_download(SharedActivity& activity, ActivityState state, std::string message,
                           std::uint8_t progress, const DownloadProgress& download) {
  // Read before the lock is taken, so the record is not held during the clock call.
  const auto now = activity.clock().monotonic_now();
  activity.with([&](Activity& record) {
    record.state = state;
    record.message = std::move(message);
    record.progress = progress;
    record.download = download;
    if (download.bytes_per_second) {
      record.rate_time = now;
    } else {
      // Clears the stamp of an earlier report, so that no rate_time stays without its rate.
      record.rate_time.reset();
    }
    activity.changed(record);
  });
}

}  // namespace server
