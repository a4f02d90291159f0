#pragma once
// Whether a downloaded release executable is the one its manifest describes.

#include <filesystem>

#include "platform/app_error.hpp"
#include "update/release.hpp"

namespace update {

// The file (links followed) must be exactly `bytes` long, checked before any
// byte is read, and its SHA-256 must equal `sha256`. The file is left as it is.
Status verify_release_file(const std::filesystem::path& path, const Release& release);

}  // namespace update
