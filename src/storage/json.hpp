#pragma once
// JSON values of the launcher. A free value keeps object members sorted by
// key; records are built in declaration order as ordered values. Parsing is
// strict about the document (nothing after it, nesting limited); a member
// given twice keeps its last value, and only records refuse it.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app_error.hpp"

namespace storage {

using JsonValue = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

inline constexpr std::size_t kMaxJsonDepth = 128;

// The members a parsed text gave more than once, by the object holding them.
// The value keeps the last of each; records read from it refuse them.
class RepeatedMembers {
 public:
  // `object` is the object the member is in; `replaced` its earlier value.
  void add(const JsonValue& object, std::string key, JsonValue replaced);
  bool contains(const JsonValue& object, std::string_view key) const;

 private:
  std::set<std::pair<const void*, std::string>, std::less<>> members_;
  // Replaced values stay alive with the list, so that no object made later
  // in the parse can take the place of one that was counted.
  std::vector<JsonValue> replaced_;
};

// One JSON document; white space may surround it, nothing else may follow.
// A repeated member keeps its last value, as other JSON readers do.
Result<JsonValue> parse_json(std::string_view text);
// The same, listing the repeated members for the records read from the value.
Result<JsonValue> parse_json(std::string_view text, RepeatedMembers& repeated);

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
