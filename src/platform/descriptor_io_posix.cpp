#include "platform/descriptor_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace platform::detail {

std::expected<void, std::error_code> write_all_to(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return {};
}

}  // namespace platform::detail
