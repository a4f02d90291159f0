/*
 * Lists a folder's names with readdir, putting names and read errors into one list in the order
 * they are met.
 */
#include <dirent.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/folder_entries.hpp"

namespace platform {

namespace {

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

std::expected<std::vector<FolderEntryName>, std::error_code> folder_entry_names(
    const std::filesystem::path& folder) {
  // opendir opens its descriptor close-on-exec.
  std::unique_ptr<DIR, FolderCloser> open(opendir(folder.c_str()));
  if (!open) return std::unexpected(std::error_code(errno, std::system_category()));
  std::vector<FolderEntryName> names;
  bool failed_last = false;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end, so
    // only a cleared errno tells them apart.
    errno = 0;
    const dirent* entry = readdir(open.get());
    if (entry == nullptr) {
      // A failure, a name and a failure give two errors in the list, as the name resets the flag;
      // two failures in a row give one.
      if (errno == 0 || failed_last) break;
      names.push_back(std::unexpected(std::error_code(errno, std::system_category())));
      failed_last = true;
      continue;
    }
    failed_last = false;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(std::string(name));
  }
  return names;
}

}  // namespace platform
