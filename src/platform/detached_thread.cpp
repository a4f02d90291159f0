#include "platform/detached_thread.hpp"

#include <system_error>
#include <thread>

namespace platform {

Status start_detached_thread(std::function<void()> body) {
  try {
    std::thread([body = std::move(body)] {
      try {
        body();
      } catch (...) {
        // A thread's failure must not end the launcher.
      }
    }).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(AppError::system(error.code()));
  }
  return {};
}

}  // namespace platform
