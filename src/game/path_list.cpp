/*
 * Joins paths into one list text and splits such a text again, with the separator and the quoting
 * rule taken from the platform description.
 */
#include "game/path_list.hpp"

namespace game {

std::optional<std::string> join_path_list(const std::vector<std::string>& entries,
                                          const platform::Platform& system) {
  const char separator = system.path_list_separator;
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& entry = entries[i];
    if (i > 0) out += separator;
    const bool holds_separator = entry.find(separator) != std::string::npos;
    if (!system.path_list_quoting) {
      if (holds_separator) return std::nullopt;
      out += entry;
    } else if (entry.find('"') != std::string::npos) {
      return std::nullopt;
    } else if (holds_separator) {
      out += '"' + entry + '"';
    } else {
      out += entry;
    }
  }
  return out;
}

std::vector<std::string> split_path_list(std::string_view text, const platform::Platform& system) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    // A quote only toggles the state and is dropped: with ";" as separator, "a;b";c gives a;b and
    // c.
    if (system.path_list_quoting && c == '"') {
      quoted = !quoted;
    } else if (c == system.path_list_separator && !quoted) {
      parts.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is emptied before the next part.
      current.clear();
    } else {
      current += c;
    }
  }
  // The last part has no separator after it; empty text therefore yields one empty part.
  parts.push_back(std::move(current));
  return parts;
}

}  // namespace game
