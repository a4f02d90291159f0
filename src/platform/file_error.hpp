#pragma once
// The error of a file-system call about one path: the path, then the
// system's text ("<path>: <text>"), so that a message names the file that
// failed. Places whose text is the system error alone take it bare.

#include <filesystem>
#include <system_error>

#include "platform/app_error.hpp"

namespace platform {

AppError file_error(const std::filesystem::path& path, const std::error_code& code);
AppError file_error_from_errno(const std::filesystem::path& path, int error_number);

// The system's text of an error alone, without the path in front of it.
AppError bare_system_error(const AppError& error);
// The same, as a failure: for steps whose stated error is the system's alone.
std::unexpected<AppError> bare_failure(const AppError& error);

}  // namespace platform
