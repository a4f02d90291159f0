#pragma once
// The current build: the one the site publishes, or without a managed folder
// a local archive named by the settings, installed under the base folder and
// made the active build (active-build.json first, the memory after).

#include <filesystem>
#include <memory>
#include <optional>

#include "pack/installed.hpp"
#include "platform/app_error.hpp"
#include "server/jobs/job_starter.hpp"
#include "server/state/app_state.hpp"

namespace server {

inline constexpr char kBuildNotPublishedText[] = "Сборка пока не опубликована.";

// With a local archive: that archive, imported whatever the active build is.
// Otherwise the site's current build: the active build when it is that build
// and its game folder is there (nothing written), else the archive (cached or
// downloaded) imported. None when the launcher has no site or the site
// publishes nothing. Reports under `stage`.
Result<std::optional<pack::Installed>> ensure_current_build(
    const std::shared_ptr<AppState>& state, const std::optional<std::filesystem::path>& local_archive,
    ActivityState stage);

// The body of the install job's thread: "done", "error", or for an automatic
// job on a site without a current build "idle" with no message.
void run_install_job(const std::shared_ptr<AppState>& state,
                     const std::optional<std::filesystem::path>& local_archive, bool automatic);

// Claims the activity ("installing") and runs the install job on a thread
// from `start_thread`; `automatic` when the launcher starts it by itself
// after a sign-in. Without a usable archive and without a site it fails and
// leaves the activity as it was.
Status start_build_job(const std::shared_ptr<AppState>& state, bool automatic,
                       const ThreadStarter& start_thread = platform::start_detached_thread);

}  // namespace server
