#pragma once
// Opening a folder, a file or a web address with the desktop's default
// handler (file manager, associated program, browser). The handler is
// started with an argument vector; no text passes through a shell.

#include <filesystem>
#include <string>

#include "platform/app_error.hpp"

namespace platform {

Status open_path_with_default_handler(const std::filesystem::path& path);
Status open_address_with_default_handler(const std::string& address);

}  // namespace platform
