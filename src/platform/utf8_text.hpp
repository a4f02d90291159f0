#pragma once
// UTF-8 checks for names and paths that come from the file system, where
// any byte sequence may appear.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace platform {

bool is_valid_utf8(std::string_view bytes);

// The decoding error of bytes read as text that are not valid UTF-8.
Status require_utf8(std::string_view bytes);

// The text with every byte sequence that is not valid UTF-8 replaced by
// U+FFFD, one replacement per maximal invalid part (as Unicode recommends).
std::string to_utf8_lossy(std::string_view bytes);

// A path as text for places that need Unicode (JSON, the game's arguments).
inline std::string path_text_lossy(const std::filesystem::path& path) {
  return to_utf8_lossy(path.native());
}

}  // namespace platform
