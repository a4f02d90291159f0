/*
 * Implements the file operations interface with the system's calls, mostly by forwarding to the
 * platform's own functions and adding the path to an error code that comes without one. A single
 * stateless object serves the whole process, while rename_and_flush works through whichever
 * implementation it is given.
 */
#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "platform/file_error.hpp"
#include "platform/file_operations.hpp"
#include "platform/files.hpp"
#include "platform/temp_folder.hpp"

namespace platform {

namespace {

class SystemFileOperations final : public FileOperations {
 public:
  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) const override {
    return rename_no_replace(from, to);
  }
  Status create_folders(const std::filesystem::path& folder) const override {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder makes create_directories return false without an error, so the code alone
    // decides.
    if (error) return std::unexpected(file_error(folder, error));
    return {};
  }
  Status remove_tree(const std::filesystem::path& path) const override {
    // The qualification is needed: the member hides the free function of the same name, and a
    // plain call would call itself without end.
    return platform::remove_tree(path);
  }
  Status remove_file(const std::filesystem::path& path) const override {
    auto removed = platform::remove_file(path);
    if (!removed) return std::unexpected(file_error(path, removed.error()));
    return {};
  }
  Status flush_folder(const std::filesystem::path& folder) const override {
    return sync_folder(folder);
  }
};

}  // namespace

const FileOperations& system_file_operations() {
  // Built on the first call, which C++ makes safe between threads; the reference stays valid until
  // the program's static objects are destroyed.
  static const SystemFileOperations operations;
  return operations;
}

Status rename_and_flush(const FileOperations& files, const std::filesystem::path& from,
                        const std::filesystem::path& to) {
  TRY(files.rename(from, to));
  (void)files.flush_folder(to.parent_path());
  return {};
}

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it must be released with
  // free. On failure it returns null, and errno is read before anything can change it.
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr),
                                                           &::free);
  if (!resolved) return std::unexpected(file_error_from_errno(path, errno));
  return std::filesystem::path(resolved.get());
}

}  // namespace platform
