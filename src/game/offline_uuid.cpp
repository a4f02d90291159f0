#include <fmt/format.h>

#include "game/launch_arguments.hpp"
#include "platform/digest.hpp"

namespace game {

std::string offline_uuid(std::string_view nickname) {
  std::string hex =
      platform::hex_digest(platform::DigestKind::md5, fmt::format("OfflinePlayer:{}", nickname));
  // Byte 6 (hex digits 12 and 13): version 3 in its high nibble.
  hex[12] = '3';
  // Byte 8 (hex digits 16 and 17): the RFC 4122 variant, binary 10 in the
  // top bits of the high nibble, keeping its two low bits.
  const int high = hex[16] <= '9' ? hex[16] - '0' : hex[16] - 'a' + 10;
  hex[16] = "89ab"[high & 0x3];
  return hex;
}

}  // namespace game
