/*
 * Keeps one copy of each world in the library, in a folder named by the entry's id. A new copy is
 * built under a temporary name in the library, checked for level.dat, flushed and then renamed
 * into place, so an entry appears under its id only when it is complete. The presence of level.dat
 * is the test for a usable copy, both before and after copying.
 */
#include "user_maps/map_library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <system_error>

#include "pack/game_folder.hpp"
#include "platform/file_error.hpp"
#include "platform/file_operations.hpp"
#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "platform/temp_names.hpp"
#include "user_maps/map_texts.hpp"
#include "user_maps/world_copy.hpp"

namespace user_maps {

namespace fs = std::filesystem;

namespace {

fs::path copied_world(const fs::path& game) { return game / "saves" / kCopiedWorldName; }

bool has_level_dat(const fs::path& game) {
  return platform::is_regular_file_following_links(copied_world(game) / "level.dat");
}

// A copy under a temporary name can only be left over from a run that ended
// during the copy: one job copies at a time and removes its own on failure.
void remove_unfinished_copies(const fs::path& library, const platform::FileOperations& files) {
  // A leftover that cannot be removed is passed over and does not stop the new copy.
  for (const platform::FolderEntry& entry : platform::readable_folder_entries(library)) {
    // Exactly the temporary form, and a folder.
    if (entry.kind == platform::EntryKind::folder &&
        platform::has_temp_name_form(entry.name, kCopyingPrefix)) {
      (void)files.remove_tree(library / entry.name);
    }
  }
}

}  // namespace

fs::path library_entry_dir(const fs::path& root, const MapEntry& entry) {
  return root / kLibraryFolderName / entry.id;
}

fs::path library_game_dir(const fs::path& root, const MapEntry& entry) {
  return pack::game_dir_of(library_entry_dir(root, entry));
}

// Compares whole path components, not characters: /a/b contains /a/b/c and itself, but not /a/bc.
// Both paths should be canonical, since a link or ".." is not resolved here.
bool path_within(const fs::path& outer, const fs::path& inner) {
  return std::ranges::mismatch(outer, inner).in1 == outer.end();
}

bool map_copy_present(const fs::path& root, const MapEntry& entry) {
  return has_level_dat(library_game_dir(root, entry));
}

Result<fs::path> prepare_map_copy(const fs::path& root, const MapEntry& entry,
                                  const platform::FileOperations& files,
                                  const ListedFolderHook& listed) {
  const fs::path library = root / kLibraryFolderName;
  if (auto made = files.create_folders(library); !made) return platform::bare_failure(made.error());
  auto canonical_library = platform::canonical_path(library);
  if (!canonical_library) return platform::bare_failure(canonical_library.error());
  // Copying such a world would copy the library, and the unfinished copy in it, into itself. The
  // test stands before the search for an existing copy, so it applies to worlds already copied as
  // well.
  if (path_within(entry.path, *canonical_library)) return fail(texts::kWorldContainsLibrary);

  const fs::path entry_dir = library_entry_dir(root, entry);
  const fs::path game = library_game_dir(root, entry);
  // An existing copy is returned as it is. The id depends on the path alone, so later changes in
  // the source world do not lead to a new copy.
  if (has_level_dat(game)) return game;
  std::error_code examined;
  // An entry without level.dat is reported and left untouched, not overwritten. If the look itself
  // fails, exists returns false and the copy goes ahead.
  if (fs::exists(entry_dir, examined)) return fail(texts::kLibraryCopyDamaged);

  // This relies on one job copying at a time, because it would also delete the temporary folder of
  // a copy still running.
  remove_unfinished_copies(library, files);
  // The temporary folder lies beside the final entry, so the last step is a rename within one
  // folder and not a second copy.
  auto temporary = platform::TempFolder::create_in(library, kCopyingPrefix);
  if (!temporary) return platform::bare_failure(temporary.error());
  const fs::path new_game = pack::game_dir_of(temporary->path());
  TRY_CONTEXT(fmt::format(texts::kCopyFailed, entry.name),
              copy_world_dir(entry.path, copied_world(new_game), true, listed));
  // The same test later finds the entry, so a copy that fails it must not be renamed into place.
  if (!has_level_dat(new_game)) return fail(texts::kCopyWithoutLevelDat);
  // The rename must not reach the disk before the files it makes visible.
  if (auto flushed = platform::flush_file_system(temporary->path()); !flushed) {
    return platform::bare_failure(flushed.error());
  }
  if (auto moved = platform::rename_and_flush(files, temporary->path(), entry_dir); !moved) {
    return platform::bare_failure(moved.error());
  }
  (void)temporary->keep();  // now the library entry itself
  // This is the path under the entry's id; the one under the temporary name ended with the rename.
  return game;
}

}  // namespace user_maps
