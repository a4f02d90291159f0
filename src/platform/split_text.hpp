#pragma once
// Splitting text at a separator, every part kept (empty ones too).

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// "a..b" at '.' gives "a", "", "b"; the parts point into `text`.
inline std::vector<std::string_view> split_text(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace platform
