#include "platform/zip_archive.hpp"

#include <stdio.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kSymbolicLinkType = 0120000;

AppError zip_failure(zip_error_t* error) {
  AppError out = AppError::message(zip_error_strerror(error));
  zip_error_fini(error);
  return out;
}

AppError archive_failure(zip_t* archive) {
  return AppError::message(zip_error_strerror(zip_get_error(archive)));
}

}  // namespace

struct ZipArchive::Handle {
  zip_t* archive = nullptr;
  ~Handle() {
    if (archive != nullptr) zip_discard(archive);
  }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

Result<ZipArchive> ZipArchive::open(OpenFile file) {
  // The archive reads through a stream over the file's own descriptor, which
  // is close-on-exec; zip_fdopen would read through a duplicate that is not.
  std::FILE* stream = ::fdopen(file.descriptor(), "rb");
  if (stream == nullptr) return std::unexpected(AppError::from_errno(errno));
  file.release();  // the stream closes it now
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
  if (source == nullptr) {
    std::fclose(stream);
    return std::unexpected(zip_failure(&error));
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_source_free(source);  // closes the stream
    return std::unexpected(zip_failure(&error));
  }
  auto handle = std::make_unique<Handle>();
  handle->archive = archive;
  return ZipArchive(std::move(handle));
}

std::uint64_t ZipArchive::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Result<ZipEntry> ZipArchive::entry(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(handle_->archive, index, 0, &stat) != 0) {
    return std::unexpected(archive_failure(handle_->archive));
  }
  ZipEntry out;
  out.name = stat.name != nullptr ? stat.name : "";
  out.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(handle_->archive, index, 0, &system, &attributes) != 0) {
    return std::unexpected(archive_failure(handle_->archive));
  }
  out.is_symbolic_link =
      system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kFileTypeMask) == kSymbolicLinkType;
  return out;
}

Status ZipArchive::read_entry(std::uint64_t index,
                              const std::function<Status(std::string_view)>& sink) const {
  zip_file_t* file = zip_fopen_index(handle_->archive, index, 0);
  if (file == nullptr) return std::unexpected(archive_failure(handle_->archive));
  std::array<char, 65536> buffer;
  Status result;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
    if (got < 0) {
      result = std::unexpected(AppError::message(zip_error_strerror(zip_file_get_error(file))));
      break;
    }
    if (got == 0) break;
    result = sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    if (!result) break;
  }
  zip_fclose(file);
  return result;
}

}  // namespace platform
