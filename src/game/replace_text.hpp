#pragma once
// Plain text replacement for the few fixed placeholders of profiles
// ("${arch}", "${path}") that are not launch variables.

#include <string>
#include <string_view>

namespace game {

// Every occurrence of `from`, left to right; inserted text is not searched.
inline std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace game
