#pragma once
// The canonical form of a path.

#include <expected>
#include <filesystem>
#include <system_error>

namespace platform {

// The absolute path with every link, "." and ".." resolved (realpath); the
// path must exist.
std::expected<std::filesystem::path, std::error_code> canonical_path(
    const std::filesystem::path& path);

}  // namespace platform
