#include "user_maps/map_listing.hpp"

#include <system_error>

#include "platform/file_operations.hpp"
#include "platform/folder_reader.hpp"
#include "platform/system.hpp"
#include "user_maps/map_texts.hpp"

namespace user_maps {

namespace fs = std::filesystem;

Result<std::optional<MapEntry>> map_entry_from_folder(const fs::path& folder) {
  if (!platform::is_regular_file_not_link(folder / "level.dat")) return std::nullopt;
  auto canonical = platform::canonical_path(folder);
  if (!canonical) return std::unexpected(AppError::system(canonical.error()));
  return MapEntry{map_id_of(*canonical), map_name_of(folder), std::move(*canonical)};
}

Result<std::vector<MapEntry>> list_maps(const fs::path& folder, platform::PathRules rules) {
  std::error_code error;
  if (!platform::is_absolute_path(rules, folder.native()) || !fs::is_directory(folder, error)) {
    return fail(texts::kChooseExistingFolder);
  }
  if (auto itself = TRY(map_entry_from_folder(folder))) return std::vector{std::move(*itself)};

  auto reader = platform::FolderReader::open(folder);
  if (!reader)
    return std::unexpected(AppError::system(reader.error()).context(texts::kFolderUnreadable));
  std::vector<MapEntry> entries;
  for (;;) {
    auto next = reader->next();
    if (!next) return std::unexpected(AppError::system(next.error()));
    if (!*next) break;
    if ((*next)->kind != platform::EntryKind::folder) continue;
    if (auto world = TRY(map_entry_from_folder(folder / (*next)->name))) {
      entries.push_back(std::move(*world));
    }
  }
  sort_map_entries(entries);
  return entries;
}

}  // namespace user_maps
