#include "game/natives_folder.hpp"

#include <system_error>

#include "platform/system.hpp"

namespace game {

Result<NativesFolder> NativesFolder::create_in(const std::filesystem::path& parent) {
  // A taken name is retried with fresh characters; so many collisions in a
  // row mean the folder cannot be used.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto path = parent / ("natives-" + TRY(platform::random_alphanumeric(6)));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) return NativesFolder(std::move(path));
    if (error) return std::unexpected(AppError::system(error));
  }
  return std::unexpected(AppError::system(std::make_error_code(std::errc::file_exists)));
}

NativesFolder::NativesFolder(NativesFolder&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

NativesFolder::~NativesFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace game
