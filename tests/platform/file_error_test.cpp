/*
 * Checks that a file error reads as the path, ": " and the system's text, and that
 * bare_system_error gets back to the system's text alone.
 */
#include "platform/file_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

TEST(FileError, ThePathComesBeforeTheSystemsTextAndCanBeLeftOut) {
  const std::string busy = std::make_error_code(std::errc::device_or_resource_busy).message();
  const AppError error = platform::file_error(
      "/data/maps/x", std::make_error_code(std::errc::device_or_resource_busy));
  EXPECT_EQ(error.whole(), "/data/maps/x: " + busy);
  EXPECT_EQ(platform::file_error_from_errno("/data/maps/x", EBUSY), error);

  struct Case {
    const char* what;
    AppError error;
  };
  // The path, a context around it, or neither: all three must come down to the same text.
  const Case cases[] = {
      {"a file error", error},
      {"under a context of the caller", error.context("Не удалось удалить файлы сборки.")},
      {"a system error without a path", AppError::from_errno(EBUSY)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::bare_system_error(c.error).whole(), busy) << c.what;
  }
}

}  // namespace
