/*
 * Removes a checked staging folder in repeated passes, because a file that cannot be deleted yet
 * may go in a later one; deletion errors are dropped and the loop ends once the folder is removed.
 */
#include "update/finish_release.hpp"

#include <thread>

#include "update/release_dir.hpp"
#include "update/staging_names.hpp"

namespace update {

void finish_launcher_release(const std::filesystem::path& folder, const UpdateConfig& config) {
  const auto checked = check_release_dir(folder, temp_folder(config));
  if (!checked) return;
  for (int pass = 0; pass < config.cleanup_passes; ++pass) {
    std::error_code ignored;
    for (const std::string_view name : {kReadyFile, kManifestFile, kReleaseFile, kHelperFile}) {
      std::filesystem::remove(*checked / name, ignored);
    }
    // remove() takes an empty folder only, never its content.
    if (std::filesystem::remove(*checked, ignored)) return;
    // Three passes pause twice, with no wait after the last.
    if (pass + 1 < config.cleanup_passes) std::this_thread::sleep_for(config.cleanup_pause);
  }
}

}  // namespace update
