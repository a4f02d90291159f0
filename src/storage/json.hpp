#pragma once
// JSON values of the launcher. A free value keeps object members sorted by
// key; records are built in declaration order as ordered values. Parsing is
// strict: a member given twice is an error and nesting is limited.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/app_error.hpp"

namespace storage {

using JsonValue = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

inline constexpr std::size_t kMaxJsonDepth = 128;

// One JSON document; white space may surround it, nothing else may follow.
Result<JsonValue> parse_json(std::string_view text);

// Compact text for replies. Text that is not valid UTF-8 is an error.
Result<std::string> to_compact_json(const JsonValue& value);
// Compact text that never fails: bytes that are not UTF-8 (a file name, say)
// become U+FFFD. For replies, which must always be sent.
std::string to_compact_json_lossy(const JsonValue& value);

// The one pretty form of stored files: two-space indentation, minimal
// escapes, no final newline.
Result<std::string> to_pretty_json(const JsonValue& value);
Result<std::string> to_pretty_json(const OrderedJson& value);

// Collects the pretty text of the record a file is written from.
class PrettyWriter {
 public:
  Status write(const OrderedJson& record);
  Status write(const JsonValue& value);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace storage
