/*
 * Reads whole files, makes folders and files that belong to this user alone, and writes temporary
 * files that replace a target by rename. The owner-only functions create what is missing or accept
 * what exists, then check its type, owner and mode. A TempFile owns both a descriptor and a name
 * from create_in on: it is written, flushed if the content must reach the device, and committed,
 * and its destructor closes and deletes what was not committed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/descriptor_io.hpp"
#include "platform/files.hpp"
#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "platform/temp_names.hpp"

namespace platform {

namespace {

// Must follow the failed call directly, as any later call may change errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_error());
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Taken before the close, which can overwrite errno.
      const auto error = last_error();
      ::close(fd);
      return std::unexpected(error);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool is_missing_path_error(const std::error_code& code) {
  // Comparing with std::errc matches by meaning, so codes of the system category count as well as
  // generic ones.
  return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

std::expected<void, std::error_code> remove_file(const std::filesystem::path& path) {
  // Only ENOENT counts as already gone; a parent that is not a folder gives ENOTDIR, which is
  // still returned.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> create_private_folder(const std::filesystem::path& folder) {
  // EEXIST says only that the name is taken, by anything at all; the checks below decide whether
  // it is acceptable.
  if (::mkdir(folder.c_str(), kOwnerOnlyFolderMode) != 0 && errno != EEXIST) {
    return std::unexpected(last_error());
  }
  struct stat info {};
  // lstat does not follow a link, so a link to a folder fails the directory test instead of
  // passing as its target.
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(last_error());
  if (!S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  if (info.st_uid != ::geteuid()) {
    return std::unexpected(std::make_error_code(std::errc::permission_denied));
  }
  // The comparison includes the special bits, so 02700 also differs from 0700 and is reset. A new
  // folder can need this too, when the umask took bits away.
  if ((info.st_mode & 07777) != kOwnerOnlyFolderMode &&
      ::chmod(folder.c_str(), kOwnerOnlyFolderMode) != 0) {
    return std::unexpected(last_error());
  }
  return {};
}

std::expected<void, std::error_code> create_owner_only_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    // For /a/b this tries "/", "/a" and "/a/b" in turn; those that exist answer EEXIST and are
    // passed over with their modes unchanged.
    prefix /= part;
    if (::mkdir(prefix.c_str(), kOwnerOnlyFolderMode) != 0 && errno != EEXIST) {
      return std::unexpected(last_error());
    }
  }
  struct stat info {};
  // stat follows links, so the type, owner and mode are those of the folder a link leads to.
  if (::stat(folder.c_str(), &info) != 0) return std::unexpected(last_error());
  if (!S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  // A folder of another user's stays as it is; its owner chose its mode.
  if (info.st_uid == ::geteuid() && (info.st_mode & 07777) != kOwnerOnlyFolderMode &&
      ::chmod(folder.c_str(), kOwnerOnlyFolderMode) != 0) {
    return std::unexpected(last_error());
  }
  return {};
}

std::expected<void, std::error_code> create_owner_only_file(const std::filesystem::path& file) {
  // O_NOFOLLOW refuses a link as the last name, and O_NONBLOCK keeps the open from waiting on a
  // pipe without a writer. Without O_TRUNC an existing file keeps its contents.
  const int fd =
      ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kSecretFileMode);
  if (fd < 0) return std::unexpected(last_error());
  // Starts as success; the first check that fails replaces it, and every outcome then passes the
  // one close below.
  std::expected<void, std::error_code> result;
  struct stat info {};
  // The checks go through the descriptor, so they concern the file that was opened even if its
  // name is given to another meanwhile.
  if (::fstat(fd, &info) != 0) {
    result = std::unexpected(last_error());
  } else if (!S_ISREG(info.st_mode)) {
    result = std::unexpected(std::make_error_code(std::errc::invalid_argument));
  } else if (info.st_uid != ::geteuid()) {
    result = std::unexpected(std::make_error_code(std::errc::permission_denied));
  } else if ((info.st_mode & 07777) != kSecretFileMode && ::fchmod(fd, kSecretFileMode) != 0) {
    result = std::unexpected(last_error());
  }
  ::close(fd);
  return result;
}

bool is_temp_file_name(std::string_view name) { return has_temp_name_form(name, kTempFilePrefix); }

void remove_leftover_temp_files(const std::filesystem::path& folder) {
  for (const FolderEntry& entry : readable_folder_entries(folder)) {
    // Only the default prefix is recognised, so a TempFile created with another one is left alone.
    if (entry.kind != EntryKind::regular_file || !is_temp_file_name(entry.name)) continue;
    (void)remove_file(folder / entry.name);  // one that cannot be removed stays
  }
}

Result<TempFile> TempFile::create_in(const std::filesystem::path& folder, unsigned mode,
                                     std::string_view prefix) {
  // A taken name is retried with a fresh one; a hundred collisions in a row
  // means something else is wrong.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto suffix = random_alphanumeric(kTempNameSuffixLength);
    if (!suffix) return std::unexpected(std::move(suffix.error()));
    auto path = folder / (std::string(prefix) + *suffix);
    // O_EXCL makes the open fail with EEXIST when the name is taken, even by a link, so an
    // existing file is never written to.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0) {
      // The umask must not widen or narrow what the caller asked for.
      ::fchmod(fd, static_cast<mode_t>(mode));
      return TempFile(std::move(path), fd);
    }
    if (errno != EEXIST) return std::unexpected(AppError::from_errno(errno));
  }
  return std::unexpected(AppError::system(std::make_error_code(std::errc::file_exists)));
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), committed_(other.committed_) {
  // The moved-from object must neither close the descriptor nor delete the file, which now belong
  // to this one.
  other.fd_ = -1;
  other.committed_ = true;
}

TempFile::~TempFile() { discard(); }

void TempFile::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_) ::unlink(path_.c_str());
  // With both fields reset, a second call does nothing.
  committed_ = true;
}

Status TempFile::write(std::string_view bytes) {
  if (auto put = detail::write_all_to(fd_, bytes); !put) {
    return std::unexpected(AppError::system(put.error()));
  }
  return {};
}

Status TempFile::flush() {
  if (::fsync(fd_) != 0) return std::unexpected(AppError::from_errno(errno));
  return {};
}

Status TempFile::commit(const std::filesystem::path& target) {
  // A rename works only within one file system, so the temporary file belongs in the target's
  // folder or at least on its device. After a failure the file is still uncommitted and the
  // destructor deletes it.
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    return std::unexpected(AppError::from_errno(errno));
  }
  // The temporary name is gone now; without this mark the destructor would delete whatever had
  // taken that name since.
  committed_ = true;
  ::close(fd_);
  fd_ = -1;
  return {};
}

}  // namespace platform
