/*
 * Talks to a listening Unix stream socket through one owned, non-blocking descriptor, and works
 * out the folders where such a socket may lie. connect yields a connected value or an error; after
 * that the caller asks readable_bytes, takes that many with receive and answers with send_all.
 * Calls cut short by a signal are repeated for connecting, peeking, receiving and sending. A peer
 * that has closed its end is reported as ECONNRESET by both reading methods, so it is distinct
 * from a socket with nothing to read.
 */
#include "platform/ipc_socket.hpp"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

std::unexpected<AppError> errno_failure() {
  return std::unexpected(AppError::from_errno(errno));
}

}  // namespace

Result<IpcSocket> IpcSocket::connect(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  // A name as long as sun_path is refused too, because one byte must stay for the closing zero,
  // which the zeroed address supplies: with 108 bytes of room the longest name is 107.
  if (name.size() >= sizeof(address.sun_path)) {
    return std::unexpected(AppError::from_errno(ENAMETOOLONG));
  }
  std::memcpy(address.sun_path, name.data(), name.size());

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno_failure();
  // The descriptor gets its owner before connecting, so the failure return below closes it; the
  // error is built from errno before that close runs.
  IpcSocket socket(fd);
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno_failure();
  return socket;
}

IpcSocket::IpcSocket(IpcSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

// Closes the connection held so far before taking the other one. Without the self check, moving a
// value onto itself would close its descriptor and keep the dead number.
IpcSocket& IpcSocket::operator=(IpcSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

IpcSocket::~IpcSocket() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> IpcSocket::readable_bytes() const {
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) < 0) return errno_failure();
  if (count > 0) return static_cast<std::size_t>(count);
  // Nothing waiting looks the same as a closed peer to FIONREAD; a peek tells
  // the end of the stream apart.
  char byte;
  ssize_t peeked;
  do {
    peeked = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (peeked < 0 && errno == EINTR);
  // On a stream socket a peek of zero bytes means the peer has closed. MSG_PEEK leaves a byte that
  // arrived since the FIONREAD call in place for receive; that byte is counted on the next call,
  // and this one reports 0.
  if (peeked == 0) return std::unexpected(AppError::from_errno(ECONNRESET));
  if (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno_failure();
  return std::size_t{0};
}

Result<std::string> IpcSocket::receive(std::size_t count) const {
  std::string bytes(count, '\0');
  ssize_t got;
  do {
    got = ::recv(fd_, bytes.data(), count, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::string();
    return errno_failure();
  }
  // Asking for zero bytes also gets 0 back, so the end of the stream is recognised only when
  // something was asked for.
  if (got == 0 && count > 0) return std::unexpected(AppError::from_errno(ECONNRESET));
  // Cuts the buffer to what came: asking for 8 with 5 there gives a string of 5.
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

Result<std::uint32_t> IpcSocket::peer_user_id() const {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &size) < 0) return errno_failure();
  return static_cast<std::uint32_t>(credentials.uid);
}

// The kernel may take part of the bytes: if it takes 4 of 10, the next pass sends from the fifth.
// A failure on a later pass does not take back what has already gone out.
Status IpcSocket::send_all(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return errno_failure();
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

std::vector<std::filesystem::path> discord_ipc_folders(const Environment& environment) {
  std::vector<std::filesystem::path> folders;
  if (auto runtime = absolute_path_variable(environment, "XDG_RUNTIME_DIR")) {
    folders.push_back(*runtime);
    folders.push_back(*runtime / "app" / "com.discordapp.Discord");
    folders.push_back(*runtime / "snap.discord");
  }
  folders.push_back(temp_folder(environment));
  folders.push_back("/tmp");
  std::vector<std::filesystem::path> unique;
  for (auto& folder : folders) {
    // Keeps the first of equal paths, so the order of trying holds: if temp_folder gives /tmp, the
    // list ends in a single /tmp. Paths are compared as written, without resolving links.
    if (std::ranges::find(unique, folder) == unique.end()) unique.push_back(std::move(folder));
  }
  return unique;
}

}  // namespace platform
