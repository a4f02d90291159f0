#pragma once
// File primitives with system error codes: whole-file reads and the temporary
// file that is written, flushed and renamed over its target in one step.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <expected>

#include "platform/app_error.hpp"

namespace platform {

// Reads a whole file. A missing file or folder on its path gives
// std::errc::no_such_file_or_directory or std::errc::not_a_directory.
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

bool is_missing_path_error(const std::error_code& code);

// Removes one file (a link itself, not its target); a missing file is no error.
std::expected<void, std::error_code> remove_file(const std::filesystem::path& path);

// Makes `folder` (its parent must exist) for this user alone, as a folder in
// a place other users can write to needs: created 0700 when missing, and
// refused when it is a link or belongs to another user. One of ours is
// narrowed to 0700.
std::expected<void, std::error_code> create_private_folder(const std::filesystem::path& folder);

// Makes `folder` with its missing parents, each new one 0700, and narrows
// `folder` itself to 0700 when it is ours: the launcher's folders hold what
// only this user may read (the web view's profile, the accounts). Links on
// the way are followed, as the user may have placed the folder elsewhere.
std::expected<void, std::error_code> create_owner_only_folders(const std::filesystem::path& folder);

inline constexpr unsigned kOwnerOnlyFolderMode = 0700;
inline constexpr unsigned kPublicFileMode = 0644;
inline constexpr unsigned kSecretFileMode = 0600;

// Makes `file` a regular file for this user alone, for a store another
// library writes in place (the web view's cookies): created empty with mode
// 0600 when missing, its contents kept and its mode narrowed to 0600 when it
// is ours; refused when it is a link, not a regular file, or another user's.
std::expected<void, std::error_code> create_owner_only_file(const std::filesystem::path& file);

// The prefix of a TempFile's name unless it is given another.
inline constexpr std::string_view kTempFilePrefix = ".tmp";

// Whether `name` has the form of a TempFile's name with that prefix.
bool is_temp_file_name(std::string_view name);

// Removes the TempFiles a process that ended during a write left in `folder`
// (not in its subfolders): regular files named as a TempFile, nothing else.
// Only safe while no other process writes there. A file that cannot be
// removed stays.
void remove_leftover_temp_files(const std::filesystem::path& folder);

// A new file named `prefix` (".tmp" unless given) and six random letters or
// digits in a folder, with exactly `mode` whatever the umask. It is deleted
// when dropped unless it was renamed over its target. Its errors are the
// plain system errors; callers add what the file was for.
class TempFile {
 public:
  static Result<TempFile> create_in(const std::filesystem::path& folder,
                                    unsigned mode = kPublicFileMode,
                                    std::string_view prefix = kTempFilePrefix);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  ~TempFile();

  const std::filesystem::path& path() const { return path_; }
  Status write(std::string_view bytes);
  // Flushes the file's contents to the storage device.
  Status flush();
  // Renames the file over `target`, replacing it in one step.
  Status commit(const std::filesystem::path& target);

 private:
  TempFile(std::filesystem::path path, int descriptor) : path_(std::move(path)), fd_(descriptor) {}
  void discard() noexcept;

  std::filesystem::path path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace platform
