/*
 * Decodes hexadecimal text in two passes, the first checking every character so that the second
 * can convert pairs without error handling; empty text gives an empty vector.
 */
#include "update/hex_bytes.hpp"

#include <fmt/format.h>

#include "update/update_texts.hpp"

namespace update {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A byte outside printable ASCII is shown escaped, so the text stays UTF-8.
std::string shown(char c) {
  if (c >= ' ' && c <= '~') return std::string(1, c);
  return fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
}

}  // namespace

Result<std::vector<std::uint8_t>> decode_hex(std::string_view text) {
  // An even length is what makes text[i + 1] below valid.
  if (text.size() % 2 != 0) return fail(std::string(text::kOddDigits));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (digit_value(text[i]) < 0) {
      // Positions count from zero: "0g" names 'g' at position 1.
      return fail(fmt::format("Invalid character '{}' at position {}", shown(text[i]), i));
    }
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // "aF" gives 10 * 16 + 15 = 175.
    bytes.push_back(
        static_cast<std::uint8_t>(digit_value(text[i]) * 16 + digit_value(text[i + 1])));
  }
  return bytes;
}

}  // namespace update
