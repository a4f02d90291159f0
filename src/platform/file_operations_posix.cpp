#include "platform/file_operations.hpp"

#include <stdlib.h>

#include <cerrno>
#include <memory>

#include "platform/files.hpp"
#include "platform/temp_folder.hpp"

namespace platform {

namespace {

class SystemFileOperations final : public FileOperations {
 public:
  FileStatus rename(const std::filesystem::path& from,
                    const std::filesystem::path& to) const override {
    return rename_no_replace(from, to);
  }
  FileStatus create_folders(const std::filesystem::path& folder) const override {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(error);
    return {};
  }
  FileStatus remove_tree(const std::filesystem::path& path) const override {
    return platform::remove_tree(path);
  }
  FileStatus remove_file(const std::filesystem::path& path) const override {
    return platform::remove_file(path);
  }
  FileStatus flush_folder(const std::filesystem::path& folder) const override {
    return sync_folder(folder);
  }
};

}  // namespace

const FileOperations& system_file_operations() {
  static const SystemFileOperations operations;
  return operations;
}

FileStatus rename_and_flush(const FileOperations& files, const std::filesystem::path& from,
                            const std::filesystem::path& to) {
  if (auto renamed = files.rename(from, to); !renamed) return renamed;
  (void)files.flush_folder(to.parent_path());
  return {};
}

std::expected<std::filesystem::path, std::error_code> canonical_path(
    const std::filesystem::path& path) {
  const std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr),
                                                           &::free);
  if (!resolved) return std::unexpected(std::error_code(errno, std::generic_category()));
  return std::filesystem::path(resolved.get());
}

}  // namespace platform
