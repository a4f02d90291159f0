/*
 * Derives a world's id and shown name from paths, builds the value for the page and sorts
 * listings. The id comes from the raw path bytes, while the name is converted to valid UTF-8 and
 * so may not lead back to the folder.
 */
#include "user_maps/map_entry.hpp"

#include <algorithm>
#include <ranges>
#include <utility>

#include "platform/digest.hpp"
#include "platform/utf8_text.hpp"
#include "storage/unicode_text.hpp"

namespace user_maps {

std::string map_id_of(const std::filesystem::path& canonical) {
  return platform::hex_digest(platform::DigestKind::sha256, canonical.native());
}

std::string map_name_of(const std::filesystem::path& folder) {
  std::string_view text = folder.native();
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const std::size_t slash = text.rfind('/');
  std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
  // "/maps//" gives "maps". For "/", "." or a path ending in "..", the last component says nothing
  // useful, so the whole text is shown.
  if (last.empty() || last == "." || last == "..") last = folder.native();
  return platform::to_utf8_lossy(last);
}

storage::JsonValue map_entry_to_value(const MapEntry& entry) {
  return {{"id", entry.id}, {"name", entry.name}};
}

void sort_map_entries(std::vector<MapEntry>& entries) {
  if (entries.size() < 2) return;
  std::vector<std::pair<std::string, MapEntry>> keyed;
  keyed.reserve(entries.size());
  for (auto& entry : entries) {
    // The key is computed before the pair takes over the entry, so the name is still intact when
    // it is read.
    keyed.emplace_back(storage::unicode_lowercase(entry.name), std::move(entry));
  }
  // std::string compares its characters as unsigned bytes.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, MapEntry>::first);
  for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].second);
}

}  // namespace user_maps
