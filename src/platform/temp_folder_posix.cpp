#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/descriptor_io.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "platform/temp_names.hpp"

namespace platform {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

using detail::Descriptor;

// Opens the folder `name` in `parent` only when it is a folder itself: a
// link in its place fails instead of being followed.
int open_folder_no_follow(int parent, const char* name) {
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::expected<std::vector<std::string>, std::error_code> names_in(int folder) {
  const int listing_fd = ::dup(folder);
  if (listing_fd < 0) return std::unexpected(last_error());
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    const auto error = last_error();
    ::close(listing_fd);
    return std::unexpected(error);
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  const auto error = errno != 0 ? last_error() : std::error_code();
  ::closedir(listing);
  if (error) return std::unexpected(error);
  return names;
}

void keep_first(std::error_code& first, std::error_code error) {
  if (!first) first = error;
}

std::error_code remove_entry_at(int parent, const char* name);

// Deletes everything inside an open folder, going on past failures; the
// first failure is returned. One descriptor is held per level of depth.
std::error_code remove_content(int folder) {
  auto names = names_in(folder);
  if (!names) return names.error();
  std::error_code first;
  for (const auto& name : *names) keep_first(first, remove_entry_at(folder, name.c_str()));
  return first;
}

// Files, links and other non-folders go by one unlink; a folder is emptied
// through a descriptor opened without following links, then removed.
std::error_code remove_entry_at(int parent, const char* name) {
  if (::unlinkat(parent, name, 0) == 0) return {};
  if (errno == ENOENT) return {};
  if (errno != EISDIR && errno != EPERM) return last_error();
  const Descriptor folder(open_folder_no_follow(parent, name));
  if (folder.get() < 0) return last_error();
  std::error_code first = remove_content(folder.get());
  if (::unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
    keep_first(first, last_error());
  }
  return first;
}

}  // namespace

// File systems that cannot rename without replacing in one step get a test
// for the target followed by a plain rename.
std::expected<void, std::error_code> rename_no_replace(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(last_error());
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return std::unexpected(std::make_error_code(std::errc::file_exists));
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(last_error());
  return {};
}

std::expected<TempFolder, std::error_code> TempFolder::create_in(
    const std::filesystem::path& parent, std::string_view prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto suffix = random_alphanumeric(kTempNameSuffixLength);
    if (!suffix) return std::unexpected(std::make_error_code(std::errc::io_error));
    auto path = parent / (std::string(prefix) + *suffix);
    if (::mkdir(path.c_str(), 0755) == 0) return TempFolder(std::move(path));
    if (errno != EEXIST) return std::unexpected(last_error());
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

TempFolder::~TempFolder() {
  if (!path_.empty()) (void)remove_tree(path_);
}

std::expected<void, std::error_code> TempFolder::commit(const std::filesystem::path& target) {
  if (auto renamed = rename_no_replace(path_, target); !renamed) return renamed;
  path_.clear();
  return {};
}

std::filesystem::path TempFolder::keep() {
  return std::exchange(path_, std::filesystem::path());
}

std::expected<void, std::error_code> remove_tree(const std::filesystem::path& path) {
  if (const auto error = remove_entry_at(AT_FDCWD, path.c_str())) return std::unexpected(error);
  return {};
}

std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  if (::fsync(fd.get()) != 0) return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> flush_file_system(const std::filesystem::path& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(last_error());
  if (::syncfs(fd.get()) != 0) return std::unexpected(last_error());
  return {};
}

}  // namespace platform
