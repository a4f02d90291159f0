/*
 * Passes the close-on-exec flag in the creating call itself, so a fork on another thread finds no
 * moment when the descriptor lacks it; failures carry errno in the system category.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sockets.hpp"

namespace platform {

namespace {

std::unexpected<std::error_code> last_error() {
  return std::unexpected(std::error_code(errno, std::system_category()));
}

}  // namespace

std::expected<int, std::error_code> open_socket(int family, int type, int protocol) {
  const int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return last_error();
  return fd;
}

std::expected<int, std::error_code> accept_connection(int listener) {
  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    // A signal that interrupts the wait is no failure, so the call is repeated; other errors,
    // would-block included, go to the caller.
    if (errno != EINTR) return last_error();
  }
}

bool is_accept_retry(const std::error_code& error) {
  return error == std::errc::operation_would_block ||
         error == std::errc::resource_unavailable_try_again ||
         error == std::errc::connection_aborted || error == std::errc::protocol_error;
}

void close_descriptor(int descriptor) { ::close(descriptor); }

}  // namespace platform
