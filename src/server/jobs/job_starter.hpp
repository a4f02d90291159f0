#pragma once
// The one way a long operation starts: the activity is claimed, then the job
// runs on a detached thread. A job never leaves the activity busy for ever:
// a thread that cannot start, or a body that throws, ends in "error".

#include <functional>
#include <memory>
#include <string>

#include "platform/app_error.hpp"
#include "platform/detached_thread.hpp"
#include "server/state/activity.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Starts `body` on a thread of its own; fails when the system refuses one.
using ThreadStarter = std::function<Status(std::function<void()> body)>;

inline constexpr const char* kJobNotStartedText = "Не удалось запустить операцию.";
inline constexpr const char* kJobFailedText = "Операция прервана внутренней ошибкой лаунчера.";

// Claims the activity with `claim` and `message` (refused while another job
// is busy, the activity then unchanged), then runs `body` on a new thread that
// keeps `state` alive. If the thread cannot start, the activity becomes
// "error" with kJobNotStartedText and that error is returned.
Status start_job(const std::shared_ptr<AppState>& state, ActivityState claim, std::string message,
                 std::function<void()> body,
                 const ThreadStarter& start_thread = platform::start_detached_thread);

}  // namespace server
