/*
 * Tests the length first, which makes the offset past the prefix valid, then compares the
 * remaining characters with ASCII ranges, independent of the locale.
 */
#include "platform/temp_names.hpp"

#include <algorithm>

namespace platform {

bool has_temp_name_form(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTempNameSuffixLength || !name.starts_with(prefix)) {
    return false;
  }
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      });
}

}  // namespace platform
