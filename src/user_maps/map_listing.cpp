/*
 * Turns a folder path into map entries. list_maps first tries the folder itself through
 * map_entry_from_folder and, only when that finds no world, opens it and puts each sub-folder
 * through the same function. A world whose canonical path cannot be read ends the whole listing
 * with an error; it is not dropped quietly.
 */
#include "user_maps/map_listing.hpp"

#include <system_error>

#include "platform/file_error.hpp"
#include "platform/file_operations.hpp"
#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "user_maps/map_texts.hpp"

namespace user_maps {

namespace fs = std::filesystem;

namespace {

// A NUL cannot be part of a file name: every system call would stop at it
// and reach another folder than the one written.
bool holds_nul(const fs::path& folder) { return folder.native().find('\0') != std::string::npos; }

}  // namespace

Result<std::optional<MapEntry>> map_entry_from_folder(const fs::path& folder) {
  if (!platform::is_regular_file_not_link(folder / "level.dat")) return std::nullopt;
  auto canonical = platform::canonical_path(folder);
  if (!canonical) return platform::bare_failure(canonical.error());
  // Braces evaluate left to right, so the id is taken from the canonical path before that path is
  // moved away. The name comes from the folder as written.
  return MapEntry{map_id_of(*canonical), map_name_of(folder), std::move(*canonical)};
}

Result<std::vector<MapEntry>> list_maps(const fs::path& folder, platform::PathRules rules) {
  std::error_code error;
  // is_directory reports its own failure as false, so a folder that cannot be examined gets this
  // same message.
  if (holds_nul(folder) || !platform::is_absolute_path(rules, folder.native()) ||
      !fs::is_directory(folder, error)) {
    return fail(texts::kChooseExistingFolder);
  }
  if (auto itself = TRY(map_entry_from_folder(folder))) return std::vector{std::move(*itself)};

  auto opened = platform::OpenFolder::open(folder);
  if (!opened) {
    return std::unexpected(
        platform::bare_system_error(opened.error()).context(texts::kFolderUnreadable));
  }
  auto listed = opened->entries();
  if (!listed) return platform::bare_failure(listed.error());
  std::vector<MapEntry> entries;
  for (const platform::FolderEntry& entry : *listed) {
    if (entry.kind != platform::EntryKind::folder) continue;
    if (auto world = TRY(map_entry_from_folder(folder / entry.name))) {
      entries.push_back(std::move(*world));
    }
  }
  sort_map_entries(entries);
  return entries;
}

}  // namespace user_maps
