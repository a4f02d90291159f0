#include "pack/build_unpack.hpp"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "pack/build_description.hpp"
#include "pack/entry_extraction.hpp"
#include "pack/entry_plan.hpp"
#include "pack/game_folder.hpp"
#include "pack/instance_counts.hpp"
#include "pack/unpack_texts.hpp"
#include "platform/digest.hpp"
#include "platform/file_error.hpp"
#include "platform/open_file.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "platform/zip_archive.hpp"
#include "platform/zip_end_records.hpp"

namespace pack {

namespace fs = std::filesystem;

namespace {

// What differs between the two entry points: their first percent, the scale
// of the unpacking percent and their last message.
struct Reports {
  ImportStatus status;
  std::uint8_t start_percent;
  const char* done_message;

  void start() const { status.reporter.report(kCheckingArchiveText, start_percent); }
  void unpacked(std::uint8_t percent) const { report_unpack_progress(status, percent); }
  void done() const { status.reporter.report(done_message, 100); }
};

Result<platform::OpenFile> open_archive(const fs::path& archive) {
  auto file = platform::OpenFile::open_for_reading(archive);
  if (!file) return std::unexpected(zip_open_error(archive, AppError::system(file.error())));
  return std::move(*file);
}

Result<fs::path> ensure_instances_folder(const fs::path& root) {
  fs::path instances = root / kInstancesFolderName;
  std::error_code error;
  fs::create_directories(instances, error);
  if (error) return std::unexpected(AppError::system(error));
  return instances;
}

// The stored record of an instance that is already there, read only.
Result<Installed> reuse_instance(const fs::path& root, const fs::path& dir, const std::string& id) {
  auto stored =
      TRY(storage::load_json_file<std::optional<Installed>>(dir / kInstalledFileName));
  if (!stored) return fail(kMissingStoredDescriptionText);
  if (stored->id != id || !platform::is_directory_following_links(instance_game_dir(root, *stored))) {
    return fail(kDamagedInstanceText);
  }
  return std::move(*stored);
}

// The archive as the ZIP library reads it, and the size of its directory.
struct OpenedZip {
  platform::ZipArchive zip;
  std::uint64_t directory_bytes;
};

Result<OpenedZip> open_zip(platform::OpenFile file) {
  // The ZIP library allocates for every entry the end records claim and
  // reads the whole directory before its count can be looked at: a hostile
  // count is refused from the end records alone.
  const auto claim = TRY(platform::read_zip_end_records(file, kMaxArchiveEntries));
  if (claim && claim->entries > kMaxArchiveEntries) return fail(kTooManyEntriesText);
  auto zip = TRY_CONTEXT(kNotPlainZipText, platform::ZipArchive::open(std::move(file)));
  if (zip.entry_count() > kMaxArchiveEntries) return fail(kTooManyEntriesText);
  return OpenedZip{std::move(zip), claim ? claim->bytes : 0};
}

// Every worker reads through a reader of its own, which holds the whole
// directory, twice over while it reads it. The readers beyond the first
// get this much memory together, so that an archive of long names is
// unpacked by fewer workers instead of holding its directory many times.
constexpr std::uint64_t kExtraReadersBytes = 64ull << 20;

unsigned workers_for(std::uint64_t directory_bytes, unsigned wanted) {
  const std::uint64_t per_reader = std::max<std::uint64_t>(1, 2 * directory_bytes);
  return static_cast<unsigned>(
      std::min<std::uint64_t>(std::max(wanted, 1u), 1 + kExtraReadersBytes / per_reader));
}

Result<platform::TempFolder> make_temp_instance(const fs::path& instances) {
  auto folder = platform::TempFolder::create_in(instances, kImportFolderPrefix);
  if (!folder) return platform::bare_failure(folder.error());
  std::error_code error;
  fs::create_directory(game_dir_of(folder->path()), error);
  if (error) return std::unexpected(AppError::system(error));
  return std::move(*folder);
}

Status unpack_entries(const OpenedZip& opened, const fs::path& game, const Reports& reports,
                      const UnpackConfig& config) {
  const platform::ZipArchive& zip = opened.zip;
  const std::vector<PlannedEntry> plan = TRY(plan_entries(zip));
  UnpackCounter counter(zip.entry_count(), [&](std::uint8_t percent) { reports.unpacked(percent); });
  return extract_entries(zip, plan, game, counter,
                         workers_for(opened.directory_bytes, config.workers));
}

Installed make_record(std::string id, Build build, const fs::path& game) {
  const InstanceCounts counts = count_game_folder(game);
  return Installed{.id = std::move(id),
                   .build = std::move(build),
                   .mods = counts.mods,
                   .worlds = counts.worlds,
                   .resourcepacks = counts.resourcepacks,
                   .shaderpacks = counts.shaderpacks};
}

// The data of every file and the names of every folder reach the storage
// device before the rename publishes them: a power loss must not leave a
// torn instance behind that would then be reused for ever.
Status flush_to_storage(const fs::path& temp) {
  auto flushed = platform::flush_file_system(temp);
  if (!flushed) return platform::bare_failure(flushed.error());
  return {};
}

Result<Installed> unpack_build(const fs::path& root, const BuildArchive& archive,
                               const Reports& reports, const UnpackConfig& config) {
  reports.start();
  platform::OpenFile file = TRY(open_archive(archive.path));
  std::string id = archive.sha256 ? *archive.sha256
                                  : TRY(platform::digest_open_file(
                                        file, platform::DigestKind::sha256, config.on_digest_read));
  const fs::path instances = TRY(ensure_instances_folder(root));
  const fs::path dir = instances / id;
  if (platform::is_directory_following_links(dir)) return reuse_instance(root, dir, id);

  const OpenedZip zip = TRY(open_zip(std::move(file)));
  Build build = TRY(read_build_description(zip.zip));
  // From here on every failure drops the temporary folder with its content.
  platform::TempFolder temp = TRY(make_temp_instance(instances));
  const fs::path game = game_dir_of(temp.path());
  TRY(unpack_entries(zip, game, reports, config));

  Installed record = make_record(std::move(id), std::move(build), game);
  TRY(storage::save_json_file(temp.path() / kInstalledFileName, std::optional<Installed>(record)));
  TRY(flush_to_storage(temp.path()));
  if (auto renamed = temp.commit(dir); !renamed) {
    return std::unexpected(
        platform::bare_system_error(renamed.error()).context(kInstanceNotSavedText));
  }
  // The instance is in place; a failure to flush the rename only means a
  // power loss may still take it away again, whole.
  (void)platform::sync_folder(instances);
  reports.done();
  return record;
}

}  // namespace

Result<Installed> import_build_archive(const fs::path& root, const BuildArchive& archive,
                                       const ImportStatus& status, const UnpackConfig& config) {
  const Reports reports{status, static_cast<std::uint8_t>(status.after_download ? 76 : 5),
                        kBuildInstalledText};
  return unpack_build(root, archive, reports, config);
}

Result<Installed> unpack_catalog_build(const fs::path& root, const BuildArchive& archive,
                                       UnpackReporter& reporter, const UnpackConfig& config) {
  const Reports reports{ImportStatus{reporter, false}, 5, kCatalogFilesReadyText};
  return unpack_build(root, archive, reports, config);
}

}  // namespace pack
