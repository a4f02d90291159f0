#pragma once
// The one temporary folder of the launcher: a new folder named by a fixed
// prefix and six random letters or digits, made next to the place its
// content is meant for. New content is assembled in it and comes into being
// under its final name by one rename; a folder that was not renamed into
// place is deleted with everything in it when its value is dropped.

#include <filesystem>
#include <string_view>

#include "platform/app_error.hpp"

namespace platform {

class TempFolder {
 public:
  // Makes `parent`/`prefix` + six random characters; `parent` must exist.
  // A name that is already taken is retried with fresh characters.
  static Result<TempFolder> create_in(const std::filesystem::path& parent, std::string_view prefix);

  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Deletes the folder and its content unless it was committed; a failure to
  // delete is ignored. Links inside are deleted as links, never followed.
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

  // Renames the folder to `target`, which must not exist yet; afterwards the
  // folder is no longer deleted. A failed rename leaves it in place.
  Status commit(const std::filesystem::path& target);

  // Leaves the folder where it is, with its content, and returns its path:
  // for content that must outlive the operation (a copy that could not be
  // put back), and for a folder whose deletion the caller reports itself.
  std::filesystem::path keep();

 private:
  explicit TempFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once committed or moved from
};

// The errors below name the path they concern (platform/file_error.hpp).

// Renames `from` to `to` in one step, failing (file exists) instead of
// replacing anything that is at `to`.
Status rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes `path` and, when it is a folder, everything in it, going on past
// what cannot be deleted; the first failure is the error. A link is deleted
// as a link wherever it lies (also when `path` itself is one); what it
// points to is never touched. A missing `path` is no error. However deep the
// tree, no more than a few descriptors are open at a time.
Status remove_tree(const std::filesystem::path& path);

// Flushes a folder's list of names to the storage device, so that the files
// made or renamed in it survive a power loss.
Status sync_folder(const std::filesystem::path& folder);

// Flushes every pending write of the file system that holds `path`: the
// data of all files and every folder's names. One call instead of one per
// file when a whole tree was just written.
Status flush_file_system(const std::filesystem::path& path);

}  // namespace platform
