#include <cerrno>
#include <cstdlib>

#include "platform/canonical_path.hpp"

namespace platform {

std::expected<std::filesystem::path, std::error_code> canonical_path(
    const std::filesystem::path& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::unexpected(std::error_code(errno, std::generic_category()));
  std::filesystem::path result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace platform
