#pragma once
// The unit on the Discord socket in both directions: a 32-bit little-endian
// opcode, a 32-bit little-endian payload length, then the payload (compact
// JSON text).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace discord {

enum class Opcode : std::uint32_t {
  handshake = 0,
  message = 1,
  close = 2,
  ping = 3,
  pong = 4,
};

// A received frame announcing more payload than this is refused.
inline constexpr std::size_t kMaxFramePayload = 65536;
inline constexpr std::size_t kFrameHeaderBytes = 8;

struct DiscordFrame {
  std::uint32_t opcode = 0;
  std::string payload;

  bool operator==(const DiscordFrame&) const = default;
};

// The bytes of one frame.
std::string encode_frame(std::uint32_t opcode, std::string_view payload);

// Bytes received and not yet taken as frames. A frame is taken by moving a
// read position past it; the bytes already taken are dropped once, when more
// arrive, so taking many small frames never moves the rest each time.
class FrameBuffer {
 public:
  // The unread bytes never exceed one frame of the largest payload: a peer
  // announcing more is refused as soon as the header is there.
  static constexpr std::size_t kMaxUnread = kFrameHeaderBytes + kMaxFramePayload;

  // How many more bytes `append` may take.
  std::size_t room() const { return kMaxUnread - unread().size(); }
  // Adds received bytes, at most `room()` of them.
  void append(std::string_view bytes);
  std::string_view unread() const { return std::string_view(bytes_).substr(start_); }

  // Takes the first whole frame; none while it is incomplete (its bytes
  // stay). A length field over the limit fails with "Discord frame is too
  // large" and takes nothing.
  Result<std::optional<DiscordFrame>> take();

 private:
  std::string bytes_;
  std::size_t start_ = 0;
};

}  // namespace discord
