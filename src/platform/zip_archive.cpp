/*
 * Reads ZIP archives through libzip, which pulls its bytes from a shared open file by way of a
 * callback source. Opening builds a FileSource, wraps it in a libzip source and then in an
 * archive, ownership moving outward at each step, so that dropping the Handle releases the chain.
 * Entries are addressed by index: find turns a name into one, and entry, check_opens and the read
 * methods take it. A read looks up the declared size first, then streams inflated pieces to the
 * sink while counting them against that size.
 */
#include "platform/zip_archive.hpp"

#include <zip.h>

#include <array>

namespace platform {

namespace {

constexpr std::uint32_t kLinkTypeBits = 0xA000;
// Names are decoded as the ZIP format says: UTF-8 only when flagged.
constexpr zip_flags_t kNameFlags = ZIP_FL_ENC_STRICT;

// Takes over the error: the text belongs to it, so the message is built before the error is
// released. Callers must not release it again.
AppError zip_failure(zip_error_t* error) {
  AppError out = AppError::message(zip_error_strerror(error));
  zip_error_fini(error);
  return out;
}

// The archive owns this error, so it is not released here. Call this right after the failing call,
// before another one replaces the error.
AppError archive_failure(zip_t* archive) {
  return AppError::message(zip_error_strerror(zip_get_error(archive)));
}

// The archive's bytes as libzip reads them: positioned reads of one shared
// open file, with a position of this source's own.
struct FileSource {
  std::shared_ptr<const OpenFile> file;
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  // Kept between commands, because libzip fetches it later with ZIP_SOURCE_ERROR.
  zip_error_t error;

  zip_int64_t fail_with(const std::error_code& code) {
    zip_error_set(&error, ZIP_ER_READ, code.value());
    return -1;
  }

  zip_int64_t read(void* data, zip_uint64_t length) {
    // Zero tells libzip that the source has ended. A short read is no error: position advances by
    // what arrived.
    if (position >= size) return 0;
    auto got = file->read_at(position, std::span<char>(static_cast<char*>(data), length));
    if (!got) return fail_with(got.error());
    position += *got;
    return static_cast<zip_int64_t>(*got);
  }

  zip_int64_t stat(void* data) {
    auto* out = static_cast<zip_stat_t*>(data);
    zip_stat_init(out);
    out->size = size;
    out->valid |= ZIP_STAT_SIZE;
    return 0;
  }

  zip_int64_t seek(void* data, zip_uint64_t length) {
    // libzip passes the offset and its origin packed in data; the helper resolves them and refuses
    // a target outside 0 to size, leaving position as it was.
    const zip_int64_t target = zip_source_seek_compute_offset(position, size, data, length, &error);
    if (target < 0) return -1;
    position = static_cast<std::uint64_t>(target);
    return 0;
  }
};

zip_int64_t file_source_command(void* user, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
  auto* source = static_cast<FileSource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      source->position = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return source->read(data, length);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT:
      return source->stat(data);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    // Ends the life of the state, so nothing may touch it once the source that owns it is freed.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SEEK:
      return source->seek(data, length);
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(source->position);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                            -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// An entry opened for reading, closed when dropped.
struct OpenEntry {
  zip_file_t* file;
  ~OpenEntry() {
    if (file != nullptr) zip_fclose(file);
  }
};

}  // namespace

struct ZipArchive::Handle {
  // Kept so that another_reader can open the same file again; the FileSource holds a share of its
  // own.
  std::shared_ptr<const OpenFile> file;
  zip_t* archive = nullptr;
  ~Handle() {
    // Closes the archive without writing anything back and frees its source, which deletes the
    // FileSource.
    if (archive != nullptr) zip_discard(archive);
  }
};

ZipArchive::ZipArchive(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Defined here, where Handle is complete, because unique_ptr needs that to delete it. A moved-from
// archive has a null handle, so its reading methods must not be called.
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

Result<ZipArchive> ZipArchive::open(OpenFile file) {
  return open_shared(std::make_shared<const OpenFile>(std::move(file)));
}

Result<ZipArchive> ZipArchive::open_shared(std::shared_ptr<const OpenFile> file) {
  auto size = file->size();
  if (!size) return std::unexpected(AppError::system(size.error()));
  // libzip takes an empty file for a new archive with no entries; read
  // only, it is no archive at all.
  if (*size == 0) {
    zip_error_t error;
    zip_error_init_with_code(&error, ZIP_ER_NOZIP);
    return std::unexpected(zip_failure(&error));
  }
  auto* state = new FileSource{.file = file, .size = *size, .position = 0, .error = {}};
  zip_error_init(&state->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(file_source_command, state, &error);
  if (source == nullptr) {
    // No source took the state over, so ZIP_SOURCE_FREE will not come and it is released by hand.
    zip_error_fini(&state->error);
    delete state;
    return std::unexpected(zip_failure(&error));
  }
  // On success the archive owns the source; on failure the source is still ours to free.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_source_free(source);  // frees the state too
    return std::unexpected(zip_failure(&error));
  }
  zip_error_fini(&error);
  auto handle = std::make_unique<Handle>();
  handle->file = std::move(file);
  handle->archive = archive;
  return ZipArchive(std::move(handle));
}

Result<ZipArchive> ZipArchive::another_reader() const { return open_shared(handle_->file); }

std::uint64_t ZipArchive::entry_count() const {
  const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

Result<ZipEntry> ZipArchive::entry(std::uint64_t index) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(handle_->archive, index, kNameFlags, &stat) != 0) {
    return std::unexpected(archive_failure(handle_->archive));
  }
  ZipEntry out;
  out.name = stat.name != nullptr ? stat.name : "";
  // A size libzip does not know counts as 0, so read_entry_data then reports a mismatch at the
  // first byte.
  out.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(handle_->archive, index, 0, &system, &attributes) != 0) {
    return std::unexpected(archive_failure(handle_->archive));
  }
  // The Unix mode sits in the upper 16 bits. Attributes 0xA1FF0000 give mode 0xA1FF, which has
  // both bits of 0xA000 and is a link; a regular file's 0x81A4 leaves only 0x8000 and is not.
  out.is_symbolic_link = system == ZIP_OPSYS_UNIX && attributes != 0 &&
                         ((attributes >> 16) & kLinkTypeBits) == kLinkTypeBits;
  return out;
}

Result<std::uint64_t> ZipArchive::find(std::string_view name) const {
  // libzip's own lookup compares with names decoded by its guess, which takes
  // any valid UTF-8 for UTF-8; the names here are decoded as the format says.
  const std::uint64_t count = entry_count();
  // Walks the entries in index order, so the lowest index wins among duplicate names. An entry
  // whose name cannot be had is passed over.
  for (std::uint64_t index = 0; index < count; ++index) {
    const char* stored = zip_get_name(handle_->archive, index, kNameFlags);
    if (stored != nullptr && std::string_view(stored) == name) return index;
  }
  zip_error_t error;
  zip_error_init_with_code(&error, ZIP_ER_NOENT);
  return std::unexpected(zip_failure(&error));
}

Status ZipArchive::check_opens(std::uint64_t index) const {
  const OpenEntry entry{zip_fopen_index(handle_->archive, index, 0)};
  if (entry.file == nullptr) return std::unexpected(archive_failure(handle_->archive));
  return {};
}

std::expected<void, ZipReadError> ZipArchive::read_entry_data(
    std::uint64_t index, const std::function<Status(std::string_view)>& sink) const {
  auto failure = [](ZipReadError::Stage stage, AppError error) {
    return std::unexpected(ZipReadError{stage, std::move(error)});
  };
  // The declared size is needed before the first byte is handed on, so failing to get it counts as
  // a failure to open.
  auto declared = entry(index);
  if (!declared) return failure(ZipReadError::Stage::open, std::move(declared.error()));
  const OpenEntry opened{zip_fopen_index(handle_->archive, index, 0)};
  if (opened.file == nullptr) {
    return failure(ZipReadError::Stage::open, archive_failure(handle_->archive));
  }
  // libzip checks the CRC-32 of what it inflates but not its length, so the
  // length is counted here; bytes beyond the declared size never reach the sink.
  const auto size_mismatch = [&] {
    return failure(ZipReadError::Stage::size_mismatch,
                   AppError::message("entry data differs from its declared size"));
  };
  std::uint64_t total = 0;
  std::array<char, 65536> buffer;
  for (;;) {
    const zip_int64_t got = zip_fread(opened.file, buffer.data(), buffer.size());
    if (got < 0) {
      zip_error_t* error = zip_file_get_error(opened.file);
      // An inconsistency libzip finds itself is reported like the length check below, so callers
      // see one stage for both.
      const auto stage = zip_error_code_zip(error) == ZIP_ER_INCONS
                             ? ZipReadError::Stage::size_mismatch
                             : ZipReadError::Stage::data;
      return failure(stage, AppError::message(zip_error_strerror(error)));
    }
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    // Checked before the sink is called. With 70,000 bytes declared and pieces of 65,536 and
    // 5,000, the total reaches 70,536 and the second piece is withheld whole.
    if (total > declared->size) return size_mismatch();
    if (auto taken = sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        !taken) {
      return failure(ZipReadError::Stage::sink, std::move(taken.error()));
    }
  }
  // Catches data that ended early. The sink has by then received all of it, so its user must
  // discard that output on failure.
  if (total != declared->size) return size_mismatch();
  return {};
}

Status ZipArchive::read_entry(std::uint64_t index,
                              const std::function<Status(std::string_view)>& sink) const {
  auto read = read_entry_data(index, sink);
  if (!read) return std::unexpected(std::move(read.error().error));
  return {};
}

}  // namespace platform
