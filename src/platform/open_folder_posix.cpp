/*
 * Works on folders through open descriptors, so that once a folder is open, later calls reach that
 * same folder whatever its path now names; the stored path goes into error values and the objects
 * returned. Both listing methods run read_listing with a callback that either stops at an error or
 * keeps it in the list. A single entry is opened first and its kind read from the descriptor
 * afterwards, and into_folder hands that descriptor on without opening anything again.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/file_error.hpp"
#include "platform/open_folder.hpp"

namespace platform {

namespace {

using detail::Descriptor;

EntryKind kind_of_mode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISREG(mode)) return EntryKind::regular_file;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

// The listing's own type when the file system gives one, else the entry's
// status read without following a link.
Result<EntryKind> kind_of(const OpenFolder& folder, const dirent& entry) {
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
  if (::fstatat(folder.descriptor(), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::unexpected(file_error_from_errno(folder.path() / entry.d_name, errno));
  }
  return kind_of_mode(info.st_mode);
}

// closedir also closes the descriptor that fdopendir took over, so once fdopendir has succeeded
// nothing else may close listing_fd.
struct ListingCloser {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

// Reads the folder through a new descriptor of the same folder (opened
// relative to it, so it is the same folder whatever happened to its path),
// so that every listing starts at the first entry. `keep` takes each entry
// or error and says whether to go on.
template <class Keep>
Status read_listing(const OpenFolder& folder, Keep&& keep) {
  const int listing_fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return std::unexpected(file_error_from_errno(folder.path(), errno));
  std::unique_ptr<DIR, ListingCloser> listing(::fdopendir(listing_fd));
  if (!listing) {
    // Saved first, because close may overwrite errno. A failed fdopendir has not taken the
    // descriptor over, so it is closed by hand.
    const int error = errno;
    ::close(listing_fd);
    return std::unexpected(file_error_from_errno(folder.path(), error));
  }
  bool failed_last = false;
  for (;;) {
    // readdir returns null both at the end and on an error, and at the end it leaves errno alone,
    // so a zero set beforehand tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      // The first failure goes to `keep` and reading goes on; a second one straight after it ends
      // the listing with success, so a folder that keeps failing cannot loop forever.
      if (errno == 0 || failed_last) return {};
      failed_last = true;
      if (!keep(ListedEntry(std::unexpected(file_error_from_errno(folder.path(), errno))))) {
        return {};
      }
      continue;
    }
    failed_last = false;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    auto kind = kind_of(folder, *entry);
    ListedEntry listed = kind ? ListedEntry(FolderEntry{entry->d_name, *kind})
                              : ListedEntry(std::unexpected(std::move(kind.error())));
    // A false from `keep` is a normal end, so a caller that stops over an error has to store that
    // error itself, as entries() does.
    if (!keep(std::move(listed))) return {};
  }
}

}  // namespace

Result<OpenFolder> OpenFolder::open(const std::filesystem::path& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(file_error_from_errno(path, errno));
  return OpenFolder(std::move(fd), path);
}

Result<std::vector<FolderEntry>> OpenFolder::entries() const {
  std::vector<FolderEntry> entries;
  std::optional<AppError> failure;
  TRY(read_listing(*this, [&](ListedEntry listed) {
    if (!listed) {
      failure = std::move(listed.error());
      return false;
    }
    entries.push_back(std::move(*listed));
    return true;
  }));
  if (failure) return std::unexpected(std::move(*failure));
  return entries;
}

// An entry that fails takes its place in the list beside the good ones; only a listing that cannot
// be opened fails the whole call.
Result<std::vector<ListedEntry>> OpenFolder::entries_past_errors() const {
  std::vector<ListedEntry> entries;
  TRY(read_listing(*this, [&](ListedEntry listed) {
    entries.push_back(std::move(listed));
    return true;
  }));
  return entries;
}

// O_NONBLOCK keeps the open of a named pipe from waiting for a writer, and O_NOCTTY keeps a
// terminal from becoming the controlling one. A link or a socket comes back as a success holding
// descriptor -1, so the kind must be checked before the descriptor is used.
Result<OpenedEntry> OpenFolder::open_entry(const std::string& name) const {
  std::filesystem::path path = path_ / name;
  Descriptor fd(
      ::openat(fd_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    // A link as the last name refuses the open; a socket cannot be opened.
    if (errno == ELOOP) return OpenedEntry(Descriptor(-1), EntryKind::link, 0, std::move(path));
    if (errno == ENXIO) return OpenedEntry(Descriptor(-1), EntryKind::other, 0, std::move(path));
    return std::unexpected(file_error_from_errno(path, errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(file_error_from_errno(path, errno));
  const EntryKind kind = kind_of_mode(info.st_mode);
  // Reads from a file or folder wait for their data as usual.
  if (kind == EntryKind::regular_file || kind == EntryKind::folder) {
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
      return std::unexpected(file_error_from_errno(path, errno));
    }
  }
  return OpenedEntry(std::move(fd), kind, static_cast<unsigned>(info.st_mode & 07777),
                     std::move(path));
}

// mkdirat fails on a name already taken, so an existing folder is not adopted, and O_NOFOLLOW
// refuses a link put there before the open. With umask 022, a request for 0775 first makes 0755,
// which fchmod then widens.
Result<OpenFolder> OpenFolder::make_folder(const std::string& name, unsigned mode) const {
  std::filesystem::path path = path_ / name;
  if (::mkdirat(fd_.get(), name.c_str(), static_cast<mode_t>(mode)) != 0) {
    return std::unexpected(file_error_from_errno(path, errno));
  }
  Descriptor fd(::openat(fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(file_error_from_errno(path, errno));
  // The umask may have narrowed what was asked for.
  if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) {
    return std::unexpected(file_error_from_errno(path, errno));
  }
  return OpenFolder(std::move(fd), std::move(path));
}

// The folder is found through ".." of the descriptor; `path` is only the label it will carry and
// is not compared with it.
Result<OpenFolder> OpenFolder::open_parent(std::filesystem::path path) const {
  Descriptor fd(::openat(fd_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(file_error_from_errno(path, errno));
  return OpenFolder(std::move(fd), std::move(path));
}

Result<OpenFolder::Identity> OpenFolder::identity() const {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return std::unexpected(file_error_from_errno(path_, errno));
  return Identity{info.st_dev, info.st_ino};
}

Result<unsigned> OpenFolder::mode() const {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return std::unexpected(file_error_from_errno(path_, errno));
  return static_cast<unsigned>(info.st_mode & 07777);
}

OpenFolder OpenedEntry::into_folder() && { return OpenFolder(std::move(fd_), std::move(path_)); }

// Errors are dropped at every level, so a folder that cannot be opened gives the same empty list
// as an empty one.
std::vector<FolderEntry> readable_folder_entries(const std::filesystem::path& path) {
  auto folder = OpenFolder::open(path);
  if (!folder) return {};
  auto listed = folder->entries_past_errors();
  if (!listed) return {};
  std::vector<FolderEntry> entries;
  for (auto& entry : *listed) {
    if (entry) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace platform
