/*
 * Moves a saves folder out of an instance and back by renaming, so the worlds are not copied file
 * by file. Stashing makes all its checks before it changes anything; restoring sets the instance's
 * own worlds aside in a temporary folder, moves the saved copy in, and undoes the first step if
 * the second fails.
 */
#include "server/jobs/saved_worlds.hpp"

#include <fmt/format.h>

#include "pack/game_folder.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "server/jobs/catalog_folder_names.hpp"
#include "server/jobs/catalog_paths.hpp"
#include "server/jobs/catalog_texts.hpp"

namespace server {

namespace fs = std::filesystem;
namespace texts = catalog_texts;

namespace {

// True when `path`, links resolved, is exactly `parent`, links resolved,
// with the path's own last name: neither it nor that name is a link.
Result<bool> lies_in_place(const fs::path& parent, const fs::path& path) {
  // Both sides are resolved, so a link above the parent does no harm. If `path` itself links to
  // /other/x, its real path differs from <parent>/x and the answer is false.
  const fs::path real_parent = TRY(platform::canonical_path(parent));
  const fs::path real_path = TRY(platform::canonical_path(path));
  return real_path == real_parent / path.filename();
}

fs::path saves_of(const fs::path& instance) { return pack::game_dir_of(instance) / "saves"; }

}  // namespace

Status stash_build_worlds(const platform::FileOperations& files, const fs::path& instance,
                          const fs::path& saved_worlds) {
  if (!TRY(lies_in_place(instance.parent_path(), instance))) return fail(texts::kInstanceIsLink);
  const fs::path saves = saves_of(instance);
  if (!path_exists(saves)) return {};
  if (!TRY(lies_in_place(instance, pack::game_dir_of(instance)))) return fail(texts::kUnsafeWorldMove);
  // Checked before the rename, so an earlier copy is refused rather than replaced.
  if (path_exists(saved_worlds)) return fail(texts::kSavedCopyExists);
  TRY(files.create_folders(saved_worlds.parent_path()));
  return with_context(platform::rename_and_flush(files, saves, saved_worlds), texts::kStashFailed);
}

Status restore_build_worlds(const platform::FileOperations& files, const fs::path& instance,
                            const fs::path& saved_worlds) {
  if (!platform::is_directory_following_links(saved_worlds)) return {};
  // Made inside the instance and deleted on leaving this function unless keep() is called; on
  // success that is what deletes the worlds the instance shipped.
  platform::TempFolder restore =
      TRY(platform::TempFolder::create_in(instance, kRestoreFolderPrefix));
  const fs::path saves = saves_of(instance);
  const fs::path own_worlds = restore.path() / kOwnWorldsName;
  // The place has to be free before the saved copy can be renamed into it.
  if (path_exists(saves)) TRY(files.rename(saves, own_worlds));
  auto moved = platform::rename_and_flush(files, saved_worlds, saves);
  if (!moved) {
    AppError error = std::move(moved.error());
    // Without own worlds there is nothing to put back, and the plain error below is enough.
    if (path_exists(own_worlds) && !platform::rename_and_flush(files, own_worlds, saves)) {
      // The instance's own worlds would go with the temporary folder: it
      // stays, and the player is told where.
      const fs::path kept = restore.keep();
      return std::unexpected(std::move(error).context(
          fmt::format("{} {}", texts::kRestoreFailed,
                      fmt::format(texts::kOwnWorldsKeptAt, (kept / kOwnWorldsName).string()))));
    }
    return std::unexpected(std::move(error).context(texts::kRestoreFailed));
  }
  return {};
}

}  // namespace server
