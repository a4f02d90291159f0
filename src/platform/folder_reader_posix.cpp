/*
 * Lists a folder through the POSIX directory calls and gives each entry with its type. open turns
 * a path into a DIR that the reader owns, next pulls one entry at a time from it, and the
 * destructor closes it. The type comes from the listing or, failing that, from a status call
 * relative to the open folder. Failures come back as errno values, read before another call can
 * change them.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_reader.hpp"

namespace platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::regular_file;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

// The listing's own type when the file system gives one, else the entry's
// status read without following a link.
std::expected<EntryKind, std::error_code> kind_of(DIR* listing, const dirent& entry) {
  // A file system that doesn't fill in types reports DT_UNKNOWN, which leaves the switch for the
  // status call; a known type costs no further system call.
  switch (entry.d_type) {
    case DT_DIR:
      return EntryKind::folder;
    case DT_REG:
      return EntryKind::regular_file;
    case DT_LNK:
      return EntryKind::link;
    case DT_UNKNOWN:
      break;
    default:
      return EntryKind::other;
  }
  struct stat info {};
  // The name is looked up from the open folder's descriptor, so the result does not depend on the
  // working directory or on the folder keeping its path.
  if (::fstatat(::dirfd(listing), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(last_error());
  }
  return kind_of_mode(info.st_mode);
}

}  // namespace

std::expected<FolderReader, std::error_code> FolderReader::open(
    const std::filesystem::path& folder) {
  // O_DIRECTORY makes a path that is not a folder fail here, before a listing is built on it.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_error());
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    // fdopendir takes over the descriptor only when it succeeds, so it is closed here; the error
    // is saved first because close may change errno.
    const auto error = last_error();
    ::close(fd);
    return std::unexpected(error);
  }
  return FolderReader(listing);
}

// The source is left with null, so the listing is closed once, by the new owner; next must not be
// called on the source afterwards.
FolderReader::FolderReader(FolderReader&& other) noexcept : listing_(other.listing_) {
  other.listing_ = nullptr;
}

FolderReader::~FolderReader() {
  if (listing_ != nullptr) ::closedir(static_cast<DIR*>(listing_));
}

std::expected<std::optional<FolderEntry>, std::error_code> FolderReader::next() {
  auto* listing = static_cast<DIR*>(listing_);
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so a
    // value left by an earlier call would look like a failure.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(last_error());
      return std::nullopt;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    auto kind = kind_of(listing, *entry);
    if (!kind) return std::unexpected(kind.error());
    // The name is copied into a string here, because the dirent's memory may be reused by the next
    // readdir.
    return FolderEntry{entry->d_name, *kind};
  }
}

}  // namespace platform
