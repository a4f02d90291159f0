#include "update/release_check.hpp"

#include <fmt/format.h>

#include "cloud/streamed_file.hpp"
#include "platform/file_copy.hpp"
#include "platform/unique_folder.hpp"
#include "update/release_file.hpp"
#include "update/staging_names.hpp"
#include "update/update_texts.hpp"

namespace update {

namespace {

constexpr std::size_t kManifestLimit = 4096;
constexpr unsigned kHelperMode = 0700;

struct Manifest {
  std::string body;  // kept byte for byte
  Release release;
};

std::string release_url(const UpdateConfig& config, std::string_view file) {
  return fmt::format("{}/launcher/{}/{}", config.origin, config.platform.release_platform, file);
}

// The manifest, or nothing when the site has none to offer.
Result<std::optional<Manifest>> fetch_manifest(const UpdateConfig& config) {
  const cloud::HttpClient client =
      cloud::http_agent_with_timeout(config.manifest_timeout_seconds, config.http);
  auto reply = TRY(
      client.fetch(cloud::HttpRequest::get(release_url(config, kManifestFile)), kManifestLimit));
  if (reply.head.status != 200) return std::nullopt;
  std::string body = TRY(std::move(reply.body));
  Release release = TRY(deserialize_release(body));
  return Manifest{.body = std::move(body), .release = std::move(release)};
}

// Makes and removes a file beside the launcher, so that a folder the helper
// could not write to fails the check before anything is downloaded.
Status probe_launcher_folder(const std::filesystem::path& launcher) {
  const std::filesystem::path folder = launcher.parent_path();
  if (folder.empty()) return fail(std::string(text::kNoLauncherFolder));
  TRY(platform::TempFile::create_in(folder));
  return {};
}

// Streams the release into launcher.exe. A longer body stops once it has
// passed the size; a shorter one leaves a short file. Both are then refused.
Status download_release(const UpdateConfig& config, const Release& release,
                        const std::filesystem::path& folder) {
  const cloud::HttpClient client =
      cloud::http_agent_with_timeout(config.download_timeout_seconds, config.http);
  cloud::StreamedFile file(
      {.folder = folder,
       .digest = platform::DigestKind::sha256,
       .byte_limit = release.bytes,
       .over_limit = AppError::message(std::string(text::kUnexpectedUpdateSize)),
       .on_received = {}});
  const std::string name = release.sha256 + config.platform.executable_suffix;
  auto streamed = TRY(client.stream(cloud::HttpRequest::get(release_url(config, name)), file));
  if (streamed.head.status != 200) return fail(std::string(text::kDownloadFailed));
  TRY(std::move(streamed.body));
  TRY(file.flush());
  const std::filesystem::path target = folder / kReleaseFile;
  TRY(file.commit(target));
  return verify_release_file(target, release);
}

// A new file in the staging folder with exactly these bytes, flushed.
Status write_staged_file(const std::filesystem::path& target, std::string_view bytes) {
  auto file = TRY(platform::TempFile::create_in(target.parent_path()));
  TRY(file.write(bytes));
  TRY(file.flush());
  return file.commit(target);
}

// The helper: a byte copy of the running launcher, executable by its owner only.
Status copy_helper(const std::filesystem::path& launcher, const std::filesystem::path& target) {
  auto file = TRY(platform::TempFile::create_in(target.parent_path(), kHelperMode));
  TRY(platform::copy_file_into(launcher, file));
  TRY(file.flush());
  return file.commit(target);
}

}  // namespace

Result<std::optional<StagedRelease>> download_launcher_release(const UpdateConfig& config) {
  auto manifest = TRY(fetch_manifest(config));
  if (!manifest || !is_newer_release(manifest->release.version, running_launcher_version())) {
    return std::nullopt;
  }
  const Release& release = manifest->release;
  TRY(verify_release_signature(release, config.platform.release_platform, config.public_key));
  const std::filesystem::path launcher = TRY(own_executable(config));
  TRY(probe_launcher_folder(launcher));

  // From here on, a failure drops the value, which removes the folder.
  StagedRelease staged(
      TRY(platform::create_unique_private_folder(temp_folder(config), kStagingPrefix)), false);
  TRY(download_release(config, release, staged.folder()));
  TRY(write_staged_file(staged.folder() / kManifestFile, manifest->body));
  TRY(copy_helper(launcher, staged.folder() / kHelperFile));
  return std::optional<StagedRelease>(std::move(staged));
}

}  // namespace update
