/*
 * Trims, counts and lower-cases UTF-8 text with ICU. Trimming and counting step through the bytes
 * one code point at a time without copying; a trimmed result is a view into the caller's text,
 * which must outlive it. Lower-casing goes to UTF-16 and back through buffers sized for the worst
 * case.
 */
#include "storage/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

namespace storage {

namespace {

// ICU's UTF-8 macros set c to a negative value for an ill-formed sequence, so such bytes end a
// trim instead of being looked up.
bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (!is_white_space(c)) break;
    // Moves only once the character is known to be white space, so a break leaves start on the
    // first byte to keep.
    start = next;
  }
  return trim_trailing_white_space(text.substr(static_cast<std::size_t>(start)));
}

std::string_view trim_trailing_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t end = static_cast<std::int32_t>(text.size());
  while (end > 0) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, 0, previous, c);
    if (!is_white_space(c)) break;
    end = previous;
  }
  return text.substr(0, static_cast<std::size_t>(end));
}

std::size_t count_scalar_values(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t count = 0;
  // U8_NEXT moves i past the whole sequence: "aé" is three bytes but two passes, so the count is
  // 2.
  for (std::int32_t i = 0; i < length; ++count) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
  }
  return count;
}

std::string unicode_lowercase(std::string_view text) {
  constexpr UChar32 kReplacement = 0xFFFD;
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<std::int32_t>(text.size());
  // UTF-16 never needs more units than UTF-8 has bytes.
  std::vector<UChar> wide(text.size() + 1);
  std::int32_t wide_length = 0;
  u_strFromUTF8WithSub(wide.data(), static_cast<std::int32_t>(wide.size()), &wide_length,
                       text.data(), length, kReplacement, nullptr, &status);
  if (U_FAILURE(status)) return std::string(text);

  // The full mapping grows a text by at most three units per unit.
  std::vector<UChar> lower(static_cast<std::size_t>(wide_length) * 3 + 1);
  status = U_ZERO_ERROR;
  const std::int32_t lower_length =
      u_strToLower(lower.data(), static_cast<std::int32_t>(lower.size()), wide.data(), wide_length,
                   "", &status);
  if (U_FAILURE(status)) return std::string(text);

  // A UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair four for its two units.
  // An exact fit leaves no room for a terminator, which ICU reports as a warning that U_FAILURE
  // does not count.
  std::string out(static_cast<std::size_t>(lower_length) * 3, '\0');
  std::int32_t out_length = 0;
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<std::int32_t>(out.size()), &out_length, lower.data(),
              lower_length, &status);
  if (U_FAILURE(status)) return std::string(text);
  out.resize(static_cast<std::size_t>(out_length));
  return out;
}

}  // namespace storage
