#include "server/jobs/catalog_install.hpp"

#include <fmt/format.h>

#include <optional>

#include "cloud/archive_download.hpp"
#include "cloud/site_calls.hpp"
#include "pack/build_unpack.hpp"
#include "pack/game_folder.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "server/jobs/activity_reporter.hpp"
#include "server/jobs/catalog_folder_names.hpp"
#include "server/jobs/catalog_paths.hpp"
#include "server/jobs/catalog_preparation.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "server/jobs/progress_reports.hpp"
#include "server/jobs/saved_worlds.hpp"
#include "server/state/instance_folders.hpp"
#include "storage/ascii_case.hpp"

namespace server {

namespace fs = std::filesystem;
namespace texts = catalog_texts;

namespace {

// What one call works with once the site has told the published build.
struct Install {
  AppState& state;
  const platform::FileOperations& files;
  const cloud::Published& published;
  const CatalogPaths& paths;
  ActivityState stage;
};

// The active build is the current build, kept under the same first root as
// the older layout's catalog instances: an instance there of the active
// build's digest is that build, and it stays where it is.
bool is_active_build_folder(AppState& state, const fs::path& root, const fs::path& candidate,
                            std::string_view sha256) {
  const auto active = state.active_build.copy();
  return active && candidate.parent_path() == root &&
         storage::equals_ignoring_ascii_case(active->id, sha256);
}

// Moves an instance of the older layout into place: the first candidate
// holding a build.json file; its description is checked by the preparation.
Status adopt_older_instance(const Install& install) {
  const InstanceRoots roots = map_instance_roots(install.state);
  std::vector<fs::path> searched{roots.first};
  if (roots.second) searched.push_back(*roots.second);
  for (const fs::path& root : searched) {
    const fs::path candidate = root / install.published.sha256;
    if (!platform::is_regular_file_following_links(candidate / pack::kInstalledFileName)) continue;
    if (is_active_build_folder(install.state, roots.first, candidate, install.published.sha256)) {
      continue;
    }
    return with_context(
        platform::rename_and_flush(install.files, candidate, install.paths.instance),
        texts::kOlderMoveFailed);
  }
  return {};
}

PreparedInstance prepared(const fs::path& instance, std::string profile,
                          const cloud::Published& published) {
  return {pack::game_dir_of(instance), std::move(profile), published.revision};
}

// The new instance takes the live one's place; the live one is parked in
// the staging folder and its worlds wait in the saved-worlds folder.
Status swap_in(const Install& install, const fs::path& fresh, platform::TempFolder& staging) {
  const fs::path& instance = install.paths.instance;
  const fs::path& saved = install.paths.saved_worlds;
  const fs::path previous = staging.path() / kParkedInstanceName;
  if (path_exists(instance)) {
    TRY(stash_build_worlds(install.files, instance, saved));
    if (auto parked = platform::rename_and_flush(install.files, instance, previous); !parked) {
      (void)restore_build_worlds(install.files, instance, saved);
      return std::unexpected(std::move(parked.error()).context(texts::kParkFailed));
    }
  }
  auto placed = platform::rename_and_flush(install.files, fresh, instance);
  if (placed) return {};
  AppError error = std::move(placed.error());
  if (!path_exists(previous)) return std::unexpected(std::move(error).context(texts::kPlaceFailed));
  if (platform::rename_and_flush(install.files, previous, instance)) {
    (void)restore_build_worlds(install.files, instance, saved);
    return std::unexpected(std::move(error).context(texts::kPlaceFailed));
  }
  // The replaced build would go with the staging folder: it stays, and the
  // player is told where. The unplaced new copy is only a second copy of the
  // archive's contents, so it goes.
  (void)install.files.remove_tree(fresh);
  const fs::path kept = staging.keep() / kParkedInstanceName;
  return std::unexpected(std::move(error).context(fmt::format(
      "{} {}", texts::kPlaceFailed, fmt::format(texts::kPreviousKeptAt, kept.string()))));
}

// Downloads, unpacks and prepares the published build in a staging folder,
// then swaps it in and brings the worlds back.
Result<std::string> install_fresh(const Install& install, const CatalogBuildContext& context) {
  const cloud::ArchiveReporter report = [&](const DownloadProgress& progress) {
    report_map_download(install.state.activity, install.stage, progress);
  };
  const fs::path archive = TRY(cloud::download_published_archive(
      *install.state.site, install.published, install.paths.map_folder, report,
      install.state.activity.clock()));
  platform::TempFolder staging =
      TRY(platform::TempFolder::create_in(install.paths.map_folder, kStagingFolderPrefix));

  ActivityUnpackReporter reporter(install.state.activity, install.stage);
  const pack::Installed unpacked = TRY(pack::unpack_catalog_build(
      staging.path(), pack::BuildArchive(archive, install.published.sha256), reporter,
      install.state.jobs.unpack));
  const fs::path fresh = pack::instance_game_dir(staging.path(), unpacked).parent_path();
  std::string profile = TRY(finish_catalog_build(context, fresh));
  TRY(swap_in(install, fresh, staging));
  TRY(restore_build_worlds(install.files, install.paths.instance, install.paths.saved_worlds));
  return profile;
}

}  // namespace

Result<PreparedInstance> install_catalog_build(const std::shared_ptr<AppState>& state,
                                               const std::string& map_id, ActivityState stage,
                                               bool force, std::optional<SetupServices> setup) {
  if (!state->site) return fail(texts::kNoSite);
  const cloud::SiteClient& site = *state->site;
  const cloud::Published published = TRY(cloud::fetch_map_description(site, map_id));
  const CatalogPaths paths = TRY(catalog_paths(*state, map_id, published.sha256));
  const platform::FileOperations& files = *state->jobs.files;
  TRY(files.create_folders(paths.instance.parent_path()));
  const Install install{*state, files, published, paths, stage};
  if (!path_exists(paths.instance)) TRY(adopt_older_instance(install));

  const fs::path minecraft = state->settings.copy().minecraft;
  if (!setup) setup = real_setup_services(*state);
  const CatalogBuildContext context{published.sha256, *state, minecraft, stage,
                                    map_id,           site,   *setup};
  if (path_exists(paths.instance) && !force) {
    std::string profile = TRY(finish_catalog_build(context, paths.instance));
    TRY(restore_build_worlds(files, paths.instance, paths.saved_worlds));
    return prepared(paths.instance, std::move(profile), published);
  }
  std::string profile = TRY(install_fresh(install, context));
  return prepared(paths.instance, std::move(profile), published);
}

}  // namespace server
