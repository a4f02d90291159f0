#include "update/update_helper.hpp"

#include <string>
#include <thread>

#include "platform/process.hpp"
#include "platform/system.hpp"
#include "update/release_check.hpp"
#include "update/staging_names.hpp"
#include "update/update_texts.hpp"

namespace update {

namespace {

Result<platform::ChildProcess> start_helper(const StagedRelease& release) {
  // The helper shares the launcher's environment, folder and standard streams.
  return platform::ChildProcess::start(
      {.program = release.folder() / kHelperFile,
       .arguments = {"--apply-launcher-release", std::to_string(platform::current_process_id()),
                     "check"},
       .working_folder = {},
       .output = nullptr,
       .inherit_standard_streams = true});
}

// Waits for the confirmation. The file is looked for before the process, so a
// helper that confirms and ends between two looks still counts as confirmed.
Status await_confirmation(platform::ChildProcess& helper, const StagedRelease& release,
                          const UpdateConfig& config) {
  const platform::MonotonicInstant deadline =
      config.clock->monotonic_now() + config.helper_deadline;
  for (;;) {
    if (config.clock->monotonic_now() >= deadline) {
      (void)helper.kill();
      (void)helper.wait();
      return fail(std::string(text::kHelperNoResponse));
    }
    if (platform::is_regular_file_following_links(release.folder() / kReadyFile)) return {};
    if (TRY(helper.try_wait())) return fail(std::string(text::kHelperFailed));
    std::this_thread::sleep_for(config.helper_poll);
  }
}

}  // namespace

Status start_update_helper(StagedRelease release, const UpdateConfig& config) {
  // Every failure returns with `release` still owned here, which removes the folder.
  auto helper = TRY(start_helper(release));
  TRY(await_confirmation(helper, release, config));
  // The helper runs on after the launcher; it is not waited for.
  release.set_keep(true);
  return {};
}

Status check_for_updates(const UpdateConfig& config) {
  auto staged = TRY(download_launcher_release(config));
  if (!staged) return {};
  return start_update_helper(std::move(*staged), config);
}

}  // namespace update
