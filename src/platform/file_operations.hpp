#pragma once
// The file operations whose failures decide what an install or a removal
// leaves on disk: renames, folder creation, the deletion of trees and the
// flush of a folder's names. Callers
// take them through this interface so that a test can make one chosen call
// fail, as a Windows system does while the game holds a file open (here a
// rename of an open file succeeds, and tests run as root). Every error names
// the path it concerns (platform/file_error.hpp).

#include <filesystem>

#include "platform/app_error.hpp"

namespace platform {

class FileOperations {
 public:
  virtual ~FileOperations() = default;

  // Renames `from` to `to` in one step; never replaces anything at `to`.
  virtual Status rename(const std::filesystem::path& from,
                        const std::filesystem::path& to) const = 0;
  // Creates `folder` with its missing parents; an existing folder is fine.
  virtual Status create_folders(const std::filesystem::path& folder) const = 0;
  // Deletes `path` and everything under it; links are deleted as links and
  // what they point to is never touched. A missing path is no error.
  virtual Status remove_tree(const std::filesystem::path& path) const = 0;
  // Deletes one file (a link itself, not its target); missing is no error.
  virtual Status remove_file(const std::filesystem::path& path) const = 0;
  // Flushes the folder's list of names to the storage device, so that what
  // was renamed into it is still there after a power loss.
  virtual Status flush_folder(const std::filesystem::path& folder) const = 0;
};

// Renames `from` to `to`, then flushes the folder of `to`: for a rename that
// places or parks something that must outlive a power loss. Only the
// rename's failure is returned; after it the content is in place, and a
// failed flush leaves it as safe as a rename without one.
Status rename_and_flush(const FileOperations& files, const std::filesystem::path& from,
                        const std::filesystem::path& to);

// The operations of the running system.
const FileOperations& system_file_operations();

// The canonical form of an existing path: absolute, every link resolved.
Result<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace platform
