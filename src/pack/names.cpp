#include "pack/names.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "storage/ascii_case.hpp"
#include "storage/unicode_text.hpp"

namespace pack {

namespace {

constexpr std::size_t kMaxVersionIdBytes = 128;
constexpr std::size_t kMaxMapIdBytes = 32;

bool is_control(UChar32 c) { return c <= 0x1f || (c >= 0x7f && c <= 0x9f); }

bool is_reserved_character(UChar32 c) {
  constexpr std::string_view reserved = "<>:\"/\\|?*";
  return c < 0x80 && reserved.find(static_cast<char>(c)) != std::string_view::npos;
}

// Every character decodes and none is a control or reserved character.
bool has_only_allowed_characters(std::string_view name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || is_control(c) || is_reserved_character(c)) return false;
  }
  return true;
}

// Windows opens a device for these stems whatever follows the first full stop.
bool is_device_stem(std::string_view stem) {
  static constexpr std::array<std::string_view, 6> kNamed = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  // COM and LPT take a digit 1 to 9 or one of the superscripts ¹ ² ³.
  static constexpr std::array<std::string_view, 12> kNumberSuffixes = {
      "1", "2", "3", "4", "5", "6", "7", "8", "9", "\u00b9", "\u00b2", "\u00b3"};

  const std::string upper = storage::ascii_uppercase(stem);
  if (std::ranges::find(kNamed, upper) != kNamed.end()) return true;
  const std::string_view text = upper;
  if (!text.starts_with("COM") && !text.starts_with("LPT")) return false;
  return std::ranges::find(kNumberSuffixes, text.substr(3)) != kNumberSuffixes.end();
}

}  // namespace

bool is_safe_file_name(std::string_view name) {
  if (name.empty()) return false;
  // Windows drops a final space or full stop, so the name would change.
  if (name.back() == ' ' || name.back() == '.') return false;
  if (!has_only_allowed_characters(name)) return false;
  const std::string_view stem = name.substr(0, name.find('.'));
  if (stem.empty()) return true;
  // Trailing white space of the stem is ignored by the device lookup; leading is not.
  const std::string_view trimmed = storage::trim_trailing_white_space(stem);
  return trimmed.empty() || !is_device_stem(trimmed);
}

bool is_valid_version_id(std::string_view id) {
  const bool allowed_bytes = std::ranges::all_of(id, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '.' || c == '_' || c == '-';
  });
  return allowed_bytes && id.size() <= kMaxVersionIdBytes && is_safe_file_name(id);
}

bool is_valid_map_id(std::string_view id) {
  const bool allowed_bytes = std::ranges::all_of(
      id, [](char c) { return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
  return allowed_bytes && !id.empty() && id.size() <= kMaxMapIdBytes && is_safe_file_name(id);
}

}  // namespace pack
