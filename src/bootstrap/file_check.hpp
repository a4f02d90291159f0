#pragma once
// Whether a file on disk is the one a Mojang record describes.

#include <filesystem>

#include "bootstrap/mojang_records.hpp"
#include "platform/app_error.hpp"

namespace bootstrap {

// A missing file does not match; a file matches when its length is `size` and
// its lowercase hex SHA-1 is `sha1`. Any other failure to read it is an error.
Result<bool> verify_file(const std::filesystem::path& path, const Download& download);

}  // namespace bootstrap
