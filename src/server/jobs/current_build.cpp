/*
 * Installs a build and makes it the active one, as a background job. start_build_job picks the
 * source and claims the activity, run_install_job turns the outcome into the final activity state,
 * and ensure_current_build does the work between them: choose an archive, import it, record the
 * result. An empty optional travels up as "nothing to install", separate from an error.
 */
#include "server/jobs/current_build.hpp"

#include "cloud/archive_download.hpp"
#include "cloud/site_calls.hpp"
#include "pack/build_unpack.hpp"
#include "pack/unpack_texts.hpp"
#include "platform/system.hpp"
#include "server/jobs/activity_reporter.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "server/jobs/active_build_readers.hpp"
#include "server/jobs/progress_reports.hpp"
#include "server/state/instance_folders.hpp"

namespace server {

namespace {

// The active build when it is the published one and its game folder is built.
std::optional<pack::Installed> current_active_build(const AppState& state,
                                                    const cloud::Published& published) {
  auto built = built_active_build(state);
  // Builds are matched by digest, not by name or version: the installed id has to equal the
  // published sha256.
  if (!built || built->build.id != published.sha256) return std::nullopt;
  return std::move(built->build);
}

// The record on disk first: when it cannot be saved, the active build stays.
Result<pack::Installed> make_active(AppState& state, pack::Installed installed) {
  TRY(storage::save_json_file(state.data_dir / pack::kActiveBuildFileName,
                              std::optional<pack::Installed>(installed)));
  // Reached only after the save succeeded, since TRY returns early on failure; memory therefore
  // does not name a build the disk record lacks.
  state.active_build.with([&](std::optional<pack::Installed>& active) { active = installed; });
  return installed;
}

}  // namespace

Result<std::optional<pack::Installed>> ensure_current_build(
    const std::shared_ptr<AppState>& state, const std::optional<std::filesystem::path>& local_archive,
    ActivityState stage) {
  // A local archive comes from elsewhere and is digested by the import; a
  // download has checked its digest against the published one.
  std::optional<pack::BuildArchive> archive;
  bool after_download = false;
  if (local_archive) {
    archive.emplace(*local_archive);
  } else {
    // A launcher without a site and a site without a build both give an empty result, which
    // run_install_job reports as idle or as an error.
    if (!state->site) return std::nullopt;
    const auto published = TRY(cloud::fetch_current_build(*state->site));
    if (!published) return std::nullopt;
    // Returning here skips the download, the import and the write of the record.
    if (auto current = current_active_build(*state, *published)) return current;
    archive.emplace(TRY(cloud::download_published_archive(
                        *state->site, *published, base_dir(*state),
                        [&](const DownloadProgress& progress) {
                          report_build_download(state->activity, stage, progress);
                        },
                        state->activity.clock())),
                    published->sha256);
    after_download = true;
  }
  ActivityUnpackReporter reporter(state->activity, stage);
  pack::Installed installed = TRY(pack::import_build_archive(
      base_dir(*state), *archive, pack::ImportStatus{reporter, after_download}, state->jobs.unpack));
  return TRY(make_active(*state, std::move(installed)));
}

void run_install_job(const std::shared_ptr<AppState>& state,
                     const std::optional<std::filesystem::path>& local_archive, bool automatic) {
  auto installed = ensure_current_build(state, local_archive, ActivityState::installing);
  // Two layers are tested in turn: `installed` is false on a failure, while `*installed` is false
  // when the call succeeded but found nothing to install.
  if (!installed) {
    set_activity(state->activity, ActivityState::error, installed.error().whole(), 0);
  } else if (*installed) {
    set_activity(state->activity, ActivityState::done, pack::kBuildInstalledText, 100);
  } else if (automatic) {
    set_activity(state->activity, ActivityState::idle, "", 0);
  } else {
    set_activity(state->activity, ActivityState::error, kBuildNotPublishedText, 0);
  }
}

Status start_build_job(const std::shared_ptr<AppState>& state, bool automatic,
                       const ThreadStarter& start_thread) {
  const auto archive = state->settings.with(
      [](const settings::Settings& settings) { return settings.archive; });
  std::optional<std::filesystem::path> local_archive;
  // The archive from the settings counts only without a managed folder and only as a regular file
  // that is not a link. With such a file the job starts even when there is no site.
  if (!state->managed_dir && platform::is_regular_file_not_link(archive)) {
    local_archive = archive;
  } else if (!state->site) {
    return fail(catalog_texts::kNoSite);
  }
  return start_job(
      state, ActivityState::installing, catalog_texts::kChecking,
      [state, local_archive, automatic] { run_install_job(state, local_archive, automatic); },
      start_thread);
}

}  // namespace server
