#pragma once
// The only ways the shared status record changes: claiming it for a new
// long operation, and the reports of the job that runs it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "platform/guarded.hpp"
#include "platform/system.hpp"
#include "server/state/activity.hpp"

namespace server {

// The Activity under its own lock, with the clock that stamps its rates.
class SharedActivity {
 public:
  explicit SharedActivity(const platform::Clock& clock = platform::system_clock())
      : clock_(clock) {}

  // A copy taken under the lock, for the status reply.
  Activity snapshot() const { return record_.with(clone_activity); }
  const platform::Clock& clock() const { return clock_; }

  // Sees every change, in order, under the lock (tests record a job's
  // reports with it). It must not touch the record itself.
  using Watcher = std::function<void(const Activity&)>;
  void watch(Watcher watcher) {
    record_.with([&](Activity&) { watcher_ = std::move(watcher); });
  }

 private:
  // Only the setters below change the record.
  friend Status begin_operation(SharedActivity&, ActivityState, std::string);
  friend void set_activity(SharedActivity&, ActivityState, std::string, std::uint8_t);
  friend void set_activity_download(SharedActivity&, ActivityState, std::string, std::uint8_t,
                                    const DownloadProgress&);
  template <class F>
  decltype(auto) with(F&& change) {
    return record_.with(std::forward<F>(change));
  }

  void changed(const Activity& record) const {
    if (watcher_) watcher_(record);
  }

  const platform::Clock& clock_;
  platform::Guarded<Activity> record_;
  Watcher watcher_;  // under the record's lock
};

inline constexpr const char* kBusyText =
    "Дождитесь завершения текущей операции или закройте Minecraft.";

bool is_busy_state(ActivityState state);

// Claims the record for a new operation: refused while one is starting,
// installing or running; otherwise the state and message are set with
// progress 0 and no download figures. Test and claim are one step.
Status begin_operation(SharedActivity& activity, ActivityState state, std::string message);

// Sets state, message and progress. The figures of a finished download stay,
// without their rate, while the state stays "starting" or "installing";
// every other report drops them.
void set_activity(SharedActivity& activity, ActivityState state, std::string message,
                  std::uint8_t progress);

// Sets everything as given; a rate is stamped with the current time.
void set_activity_download(SharedActivity& activity, ActivityState state, std::string message,
                           std::uint8_t progress, const DownloadProgress& download);

}  // namespace server
