/*
 * Builds errors that carry a path as context around the system's text, and reduces such an error
 * to the last text in its chain.
 */
#include "platform/file_error.hpp"

namespace platform {

AppError file_error(const std::filesystem::path& path, const std::error_code& code) {
  return AppError::system(code).context(path.string());
}

AppError file_error_from_errno(const std::filesystem::path& path, int error_number) {
  return file_error(path, std::error_code(error_number, std::generic_category()));
}

AppError bare_system_error(const AppError& error) {
  // Only the text is handed on, not the error code.
  return AppError::message(error.chain().back());
}

std::unexpected<AppError> bare_failure(const AppError& error) {
  return std::unexpected(bare_system_error(error));
}

}  // namespace platform
