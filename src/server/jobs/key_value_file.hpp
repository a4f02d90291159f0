#pragma once
// The game's option files ("key:value" lines in options.txt, "key=value" in
// .properties files) with some keys set: the other lines keep their order
// and text, the given keys come last, once each, in the given order.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace server {

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// Drops every line whose text before its first `separator` is one of the
// keys (exact bytes), then appends the pairs. Every line ends in "\n"; a
// "\r\n" ending becomes "\n".
std::string rewrite_key_values(std::string_view text, char separator,
                               std::span<const KeyValue> pairs);

// The same on a file, replaced whole through a temporary file in its
// folder; a missing file (and folder) counts as empty. Text that is not
// UTF-8 is refused with the file unchanged.
Status update_key_value_file(const std::filesystem::path& path, char separator,
                             std::span<const KeyValue> pairs);

}  // namespace server
