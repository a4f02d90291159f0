/*
 * Replaces a running launcher's file with a staged release and starts it again. The staging folder
 * comes from the helper's own path; folder, release and target are all checked before `ready` is
 * written, and the file is replaced only after the launcher has ended. The helper's own file
 * doubles as the backup, since it was compared equal to the target beforehand.
 */
#include "update/apply_release.hpp"

#include "platform/files.hpp"
#include "platform/open_file.hpp"
#include "platform/process_watch.hpp"
#include "platform/system_result.hpp"
#include "update/launcher_file.hpp"
#include "update/release_dir.hpp"
#include "update/release_file.hpp"
#include "update/staging_names.hpp"
#include "update/update_texts.hpp"

namespace update {

namespace {

// Reads the kept manifest and repeats every check the launcher made.
Result<Release> checked_release(const std::filesystem::path& folder, const UpdateConfig& config) {
  const std::string manifest =
      TRY(platform::system_result(platform::read_whole_file(folder / kManifestFile)));
  Release release = TRY(deserialize_release(manifest));
  // An equal or older version is refused before the signature is looked at, so an outdated
  // manifest fails here even when correctly signed. The version compared with is the one built
  // into this helper.
  if (!is_newer_release(release.version, running_launcher_version())) {
    return fail(std::string(text::kNotNewer));
  }
  TRY(verify_release_signature(release, config.platform.release_platform, config.public_key));
  TRY(verify_release_file(folder / kReleaseFile, release));
  return release;
}

Result<platform::ProcessWatch> open_launcher_process(std::uint32_t process_id) {
  auto watch = platform::ProcessWatch::open(process_id);
  if (!watch) return fail(std::string(text::kCannotOpenLauncher));
  return std::move(*watch);
}

Result<std::filesystem::path> running_launcher_path(const platform::ProcessWatch& launcher) {
  auto path = launcher.executable();
  if (!path) return fail(std::string(text::kCannotFindLauncher));
  return std::move(*path);
}

// The helper replaces only a file identical to itself: another process's
// number would otherwise make it overwrite an unrelated program.
Status require_same_bytes(const std::filesystem::path& helper,
                          const std::filesystem::path& target) {
  // Sizes first, so an unrelated program of any size is never read whole.
  std::error_code own_size_error;
  std::error_code target_size_error;
  const auto own_size = std::filesystem::file_size(helper, own_size_error);
  const auto target_size = std::filesystem::file_size(target, target_size_error);
  // A size that cannot be read decides nothing here; the full reads below then report the error or
  // settle the comparison.
  if (!own_size_error && !target_size_error && own_size != target_size) {
    return fail(std::string(text::kTargetDiffers));
  }
  const std::string own = TRY(platform::system_result(platform::read_whole_file(helper)));
  const std::string running = TRY(platform::system_result(platform::read_whole_file(target)));
  if (own != running) return fail(std::string(text::kTargetDiffers));
  return {};
}

Status confirm(const std::filesystem::path& folder) {
  // The file stays empty: its presence is the whole message, so it must not appear before the
  // checks have passed.
  TRY(platform::system_result(platform::OpenFile::create_or_truncate(folder / kReadyFile)));
  return {};
}

Status wait_launcher_exit(const platform::ProcessWatch& launcher, const UpdateConfig& config) {
  // A wait that failed and one that yielded false are both taken as still open, and the target is
  // then left alone.
  auto ended = launcher.wait_for_exit(config.launcher_exit_wait);
  if (!ended || !*ended) return fail(std::string(text::kStillOpen));
  return {};
}

// After the replacement: the new release starts, or the old bytes go back.
Status start_or_roll_back(const std::filesystem::path& helper, const std::filesystem::path& target,
                          const std::filesystem::path& folder, bool open) {
  auto started = relaunch_launcher(target, folder, open);
  if (started) return {};
  // No release is passed, because the manifest describes the new bytes and would not match the old
  // ones.
  TRY(install_launcher_file(helper, target, std::nullopt));
  TRY(relaunch_launcher(target, folder, open));
  // The first start's error is returned even when the old launcher runs again, so the update still
  // counts as failed. An error during the roll-back itself is returned in its place.
  return started;
}

}  // namespace

Status apply_launcher_release(std::uint32_t launcher_process_id, bool open,
                              const UpdateConfig& config) {
  const std::filesystem::path helper = TRY(own_executable(config));
  if (!helper.has_parent_path()) return fail(std::string(text::kMissingUpdatePath));
  const std::filesystem::path folder =
      TRY(check_release_dir(helper.parent_path(), temp_folder(config)));
  const Release release = TRY(checked_release(folder, config));
  // One watch gives both the path that is compared and the exit that is awaited, so the two belong
  // to the same process.
  const platform::ProcessWatch launcher = TRY(open_launcher_process(launcher_process_id));
  const std::filesystem::path target = TRY(running_launcher_path(launcher));
  TRY(require_same_bytes(helper, target));
  TRY(confirm(folder));
  TRY(wait_launcher_exit(launcher, config));

  // Passing the release has the temporary copy checked once more before it is renamed over the
  // target.
  if (auto installed = install_launcher_file(folder / kReleaseFile, target, release); !installed) {
    // The old launcher is still in place; it removes the folder all the same.
    (void)relaunch_launcher(target, folder, open);
    return installed;
  }
  return start_or_roll_back(helper, target, folder, open);
}

}  // namespace update
