/*
 * Sets keys in a line-based option file by dropping their old lines and appending new ones. The
 * text is rewritten in memory first, and the file is replaced only with the finished result.
 */
#include "server/jobs/key_value_file.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/utf8_text.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "storage/json_store.hpp"

namespace server {

namespace {

bool sets_given_key(std::string_view line, char separator, std::span<const KeyValue> pairs) {
  const std::size_t at = line.find(separator);
  // A line without the separator has no key, so it is kept as it stands.
  if (at == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, at);
  return std::ranges::any_of(pairs, [key](const KeyValue& pair) { return pair.key == key; });
}

}  // namespace

// With ':' and the pair b, 3, the text "a:1\r\nb:2" becomes "a:1\nb:3\n": the first line loses its
// "\r", the old b line is skipped, the new one is appended.
std::string rewrite_key_values(std::string_view text, char separator,
                               std::span<const KeyValue> pairs) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A "\r" is cut only when a "\n" followed it; on an unterminated last line it stays as part of
    // the text.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (sets_given_key(line, separator, pairs)) continue;
    out.append(line).push_back('\n');
  }
  for (const KeyValue& pair : pairs) {
    out.append(pair.key).push_back(separator);
    out.append(pair.value).push_back('\n');
  }
  return out;
}

Status update_key_value_file(const std::filesystem::path& path, char separator,
                             std::span<const KeyValue> pairs) {
  const auto old = TRY(storage::read_existing_file(path));
  const std::string text = old.value_or(std::string());
  if (!platform::is_valid_utf8(text)) {
    return fail(fmt::format(catalog_texts::kNotUtf8, platform::path_text_lossy(path)));
  }
  return storage::save_file_atomically(path, rewrite_key_values(text, separator, pairs));
}

}  // namespace server
