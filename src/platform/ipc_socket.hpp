#pragma once
// A connection to a local service's Unix socket (the Discord client's), used
// without ever waiting: ask how many bytes are there, take them, write whole
// messages. Dropping the value closes the socket.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"
#include "platform/system.hpp"

namespace platform {

class IpcSocket {
 public:
  // Connects to the stream socket at `path` (never creates one). The socket
  // is non-blocking and close-on-exec from its creation.
  static Result<IpcSocket> connect(const std::filesystem::path& path);

  IpcSocket(IpcSocket&& other) noexcept;
  IpcSocket& operator=(IpcSocket&& other) noexcept;
  IpcSocket(const IpcSocket&) = delete;
  IpcSocket& operator=(const IpcSocket&) = delete;
  ~IpcSocket();

  // How many bytes can be read now. A peer that has closed its end fails
  // with the system's "connection reset" error: nothing more will come.
  Result<std::size_t> readable_bytes() const;
  // At most `count` of the bytes that are there now; never waits.
  Result<std::string> receive(std::size_t count) const;
  // The user id of the process that serves the other end, as the system
  // recorded it when that process began to listen.
  Result<std::uint32_t> peer_user_id() const;
  // Writes all of `bytes` without waiting: a socket that cannot take them at
  // once fails. A peer that has gone is an error, never a SIGPIPE.
  Status send_all(std::string_view bytes) const;

 private:
  explicit IpcSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The folders in which the Discord client puts its sockets, in the order
// they are tried: XDG_RUNTIME_DIR, its sub-folders of the Flatpak and Snap
// packages, TMPDIR, then /tmp. Variables that are unset or not absolute are
// skipped, and a folder named twice is kept once.
std::vector<std::filesystem::path> discord_ipc_folders(const Environment& environment);

}  // namespace platform
