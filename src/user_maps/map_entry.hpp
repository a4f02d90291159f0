#pragma once
// One world of the player's map folder, and the pure rules around it: its
// id, its shown name and the order of a listing.

#include <filesystem>
#include <string>
#include <vector>

#include "storage/json.hpp"

namespace user_maps {

struct MapEntry {
  // SHA-256 of the canonical path's bytes, 64 lower-case hex digits; also
  // the name of the world's entry in the map library.
  std::string id;
  // The world folder's own name as the map folder was written.
  std::string name;
  // The canonical path: the copy's source. Never leaves the process.
  std::filesystem::path path;

  bool operator==(const MapEntry&) const = default;
};

// The id of a world at this canonical path: the digest of its bytes as the
// file system gives them, nothing added or replaced, so that two names that
// differ only in bytes that are not UTF-8 keep apart. For a path that is
// valid UTF-8 these are the bytes of its text.
std::string map_id_of(const std::filesystem::path& canonical);

// The last component of `folder` as it was written, trailing separators
// left out; the whole text when it has none (the root), as Unicode text.
std::string map_name_of(const std::filesystem::path& folder);

// {"id": …, "name": …}: what the page may see of an entry.
storage::JsonValue map_entry_to_value(const MapEntry& entry);

// Sorts by the Unicode lower case of the names compared as bytes; equal
// keys keep the order they came in. Each key is computed once.
void sort_map_entries(std::vector<MapEntry>& entries);

}  // namespace user_maps
