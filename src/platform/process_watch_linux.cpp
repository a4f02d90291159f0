#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/process_watch.hpp"

namespace platform {

Result<ProcessWatch> ProcessWatch::open(std::uint32_t process_id) {
  // 0 and numbers past the largest pid would name process groups or nothing.
  if (process_id == 0 || process_id > static_cast<std::uint32_t>(INT_MAX)) {
    return std::unexpected(AppError::from_errno(ESRCH));
  }
  // pidfd_open gives a close-on-exec descriptor.
  const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(process_id), 0u);
  if (fd < 0) return std::unexpected(AppError::from_errno(errno));
  return ProcessWatch(process_id, static_cast<int>(fd));
}

ProcessWatch::ProcessWatch(ProcessWatch&& other) noexcept : id_(other.id_), fd_(other.fd_) {
  other.fd_ = -1;
}

ProcessWatch::~ProcessWatch() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::filesystem::path> ProcessWatch::executable() const {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/" + std::to_string(id_) + "/exe", error);
  if (error) return std::unexpected(AppError::system(error));
  // The kernel marks a file that is gone this way; that path is someone else's now.
  if (path.native().ends_with(" (deleted)")) return std::unexpected(AppError::from_errno(ENOENT));
  // Read after the link: while the process still runs, the number was still its own.
  if (TRY(wait_for_exit(std::chrono::milliseconds(0)))) {
    return std::unexpected(AppError::from_errno(ESRCH));
  }
  return path;
}

Result<bool> ProcessWatch::wait_for_exit(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd watched{.fd = fd_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return std::unexpected(AppError::from_errno(errno));
  }
}

}  // namespace platform
