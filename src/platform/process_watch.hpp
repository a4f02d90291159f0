#pragma once
// Another running process, watched through a process descriptor: its
// executable file, and waiting for its end. The descriptor keeps naming the
// process it was opened for even when the number is given to a new one.

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "platform/app_error.hpp"

namespace platform {

class ProcessWatch {
 public:
  // Fails with the system's error when no such process exists.
  static Result<ProcessWatch> open(std::uint32_t process_id);

  ProcessWatch(ProcessWatch&& other) noexcept;
  ProcessWatch& operator=(ProcessWatch&&) = delete;
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;
  ~ProcessWatch();

  // The full path of the file the process runs. An ended process, or one
  // whose file has been deleted or replaced since it started, has none.
  Result<std::filesystem::path> executable() const;

  // True once the process has ended, false when it still runs after `limit`.
  Result<bool> wait_for_exit(std::chrono::milliseconds limit) const;

 private:
  ProcessWatch(std::uint32_t process_id, int descriptor) : id_(process_id), fd_(descriptor) {}
  std::uint32_t id_;
  int fd_;
};

}  // namespace platform
