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

// Takes the first whole frame off the front of `buffer`; none while the
// frame is still incomplete (its bytes stay). A length field over the limit
// fails with "Discord frame is too large" and leaves the buffer as it was.
Result<std::optional<DiscordFrame>> take_frame(std::string& buffer);

}  // namespace discord
