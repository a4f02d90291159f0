#pragma once
// Threads the start-up starts and never joins; they end with the process.

#include <functional>

#include "platform/app_error.hpp"

namespace platform {

// Starts `body` on a detached thread. Whatever the body throws ends only the
// thread. Fails when the system refuses to start a thread.
Status start_detached_thread(std::function<void()> body);

}  // namespace platform
