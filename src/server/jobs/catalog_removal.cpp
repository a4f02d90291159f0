/*
 * Takes an installed map build off the disk in an order meant to keep its worlds. The published
 * digest gives the paths, the worlds move out, the instance is renamed into a temporary folder,
 * and only then are the archive and the renamed tree deleted. Until that rename succeeds the
 * instance stays at its path; an error after it is reported although the map is already gone from
 * there.
 */
#include "server/jobs/catalog_removal.hpp"

#include "cloud/site_calls.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "server/jobs/catalog_folder_names.hpp"
#include "server/jobs/catalog_paths.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "server/jobs/saved_worlds.hpp"

namespace server {

namespace fs = std::filesystem;
namespace texts = catalog_texts;

Status remove_catalog_build(AppState& state, std::string_view map_id) {
  if (!state.site) return fail(texts::kNoSite);
  const cloud::Published published = TRY(cloud::fetch_map_description(*state.site, map_id));
  const CatalogPaths paths = TRY(catalog_paths(state, map_id, published.sha256));
  if (!path_exists(paths.instance)) return {};

  const platform::FileOperations& files = *state.jobs.files;
  platform::TempFolder removal =
      TRY(platform::TempFolder::create_in(paths.instance.parent_path(), kRemovalFolderPrefix));
  TRY(stash_build_worlds(files, paths.instance, paths.saved_worlds));
  // When the rename is refused the worlds go back into the instance; the result of that is dropped
  // so that the caller gets the rename's error.
  if (auto moved = files.rename(paths.instance, removal.path() / kRemovedInstanceName); !moved) {
    (void)restore_build_worlds(files, paths.instance, paths.saved_worlds);
    return std::unexpected(std::move(moved.error()).context(texts::kRemoveMoveFailed));
  }
  if (platform::is_regular_file_following_links(paths.archive)) {
    TRY_CONTEXT(texts::kArchiveDeleteFailed, files.remove_file(paths.archive));
  }
  // Deleted here rather than when dropped, so that a failure is reported;
  // what could not be deleted stays in the instances folder.
  const fs::path leftover = removal.keep();
  return with_context(files.remove_tree(leftover), texts::kFilesDeleteFailed);
}

}  // namespace server
