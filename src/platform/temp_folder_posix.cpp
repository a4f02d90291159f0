#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/descriptor_io.hpp"
#include "platform/file_error.hpp"
#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "platform/temp_folder.hpp"
#include "platform/temp_names.hpp"

namespace platform {

namespace {

using detail::Descriptor;

// The first failure of a deletion that goes on past its failures.
class FirstFailure {
 public:
  void keep(AppError error) {
    if (!first_) first_ = std::move(error);
  }
  void keep_errno(const std::filesystem::path& path) { keep(file_error_from_errno(path, errno)); }
  Status status() && {
    if (first_) return std::unexpected(std::move(*first_));
    return {};
  }

 private:
  std::optional<AppError> first_;
};

// A folder on the way down, with what is left to delete in it. Only the
// deepest one is open; the others are known again by their identity when
// the walk comes back up through "..".
struct Level {
  std::string name;  // in the level above
  OpenFolder::Identity identity;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

// Deletes the listed entries of `top` and everything under them, depth
// first, going on past failures. Holding one descriptor per level would make
// a deep enough tree run out of them and leave it behind, so the walk keeps
// one folder open and goes back up through "..", checking that it arrives in
// the folder it came from: a folder moved away meanwhile ends the deletion
// instead of deleting elsewhere.
Status remove_entries(OpenFolder top, std::vector<FolderEntry> entries) {
  FirstFailure failures;
  std::vector<Level> levels;
  levels.push_back({"", TRY(top.identity()), std::move(entries)});
  std::optional<OpenFolder> current(std::move(top));
  for (;;) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      if (levels.size() == 1) break;
      const std::filesystem::path above = current->path().parent_path();
      // A way back up that fails ends the walk, keeping the first failure.
      auto parent = current->open_parent(above);
      if (!parent) {
        failures.keep(std::move(parent.error()));
        break;
      }
      auto identity = parent->identity();
      if (!identity) {
        failures.keep(std::move(identity.error()));
        break;
      }
      if (*identity != levels[levels.size() - 2].identity) {
        failures.keep(file_error(above, std::make_error_code(std::errc::device_or_resource_busy)));
        break;
      }
      const std::string name = std::move(level.name);
      levels.pop_back();
      current.emplace(std::move(*parent));
      if (::unlinkat(current->descriptor(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        failures.keep_errno(current->path() / name);
      }
      continue;
    }
    const FolderEntry& entry = level.entries[level.next++];
    const std::filesystem::path path = current->path() / entry.name;
    if (entry.kind != EntryKind::folder) {
      if (::unlinkat(current->descriptor(), entry.name.c_str(), 0) == 0 || errno == ENOENT) {
        continue;
      }
      // Anything but a folder that has become one since the listing.
      if (errno != EISDIR && errno != EPERM) {
        failures.keep_errno(path);
        continue;
      }
    }
    auto opened = current->open_entry(entry.name);
    if (!opened) {
      failures.keep(std::move(opened.error()));
      continue;
    }
    if (opened->kind() != EntryKind::folder) {
      // A link or a file put in the folder's place goes as it is.
      if (::unlinkat(current->descriptor(), entry.name.c_str(), 0) != 0 && errno != ENOENT) {
        failures.keep_errno(path);
      }
      continue;
    }
    OpenFolder below = std::move(*opened).into_folder();
    auto identity = below.identity();
    if (!identity) {
      failures.keep(std::move(identity.error()));
      continue;
    }
    auto listed = below.entries();
    if (!listed) {
      failures.keep(std::move(listed.error()));
      continue;
    }
    levels.push_back({entry.name, *identity, std::move(*listed)});
    current.emplace(std::move(below));
  }
  return std::move(failures).status();
}

}  // namespace

// File systems that cannot rename without replacing in one step get a test
// for the target followed by a plain rename.
Status rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS)
    return std::unexpected(file_error_from_errno(from, errno));
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return std::unexpected(file_error_from_errno(to, EEXIST));
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return std::unexpected(file_error_from_errno(from, errno));
  }
  return {};
}

Result<TempFolder> TempFolder::create_in(const std::filesystem::path& parent,
                                         std::string_view prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto path = parent / (std::string(prefix) + TRY(random_alphanumeric(kTempNameSuffixLength)));
    if (::mkdir(path.c_str(), 0755) == 0) return TempFolder(std::move(path));
    if (errno != EEXIST) return std::unexpected(file_error_from_errno(path, errno));
  }
  return std::unexpected(file_error_from_errno(parent, EEXIST));
}

TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

TempFolder::~TempFolder() {
  if (!path_.empty()) (void)remove_tree(path_);
}

Status TempFolder::commit(const std::filesystem::path& target) {
  TRY(rename_no_replace(path_, target));
  path_.clear();
  return {};
}

std::filesystem::path TempFolder::keep() {
  return std::exchange(path_, std::filesystem::path());
}

// Files, links and other non-folders go by one unlink; a folder is emptied
// from its parent's descriptor, as that parent's only entry to delete.
Status remove_tree(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  if (errno != EISDIR && errno != EPERM) return std::unexpected(file_error_from_errno(path, errno));
  const std::filesystem::path tree = path.has_filename() ? path : path.parent_path();
  const std::filesystem::path parent = tree.has_parent_path() ? tree.parent_path() : ".";
  return remove_entries(TRY(OpenFolder::open(parent)),
                        {FolderEntry{tree.filename().string(), EntryKind::folder}});
}

Status sync_folder(const std::filesystem::path& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(file_error_from_errno(folder, errno));
  if (::fsync(fd.get()) != 0) return std::unexpected(file_error_from_errno(folder, errno));
  return {};
}

Status flush_file_system(const std::filesystem::path& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(file_error_from_errno(path, errno));
  if (::syncfs(fd.get()) != 0) return std::unexpected(file_error_from_errno(path, errno));
  return {};
}

}  // namespace platform
