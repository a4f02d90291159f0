/*
 * Checks that report_failure returns 1, writes the context and the message joined by a colon to
 * stderr, and calls the box callback only when no argument is a mode flag.
 */
#include "main/failure_report.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(FailureReport, WritesTheWholeChainAndShowsTheBoxUnlessAModeFlagIsPresent) {
  const AppError error = AppError::message("address in use")
                             .context("Локальный интерфейс не запустился");
  // "foo" is no mode flag, so the box stays; with "--serve" behind it the box goes, so a flag
  // counts even when it is not the first argument.
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"launcher"}, true},
      {{"launcher", "foo"}, true},
      {{"launcher", "foo", "--serve"}, false},
      {{"launcher", "--check-for-updates"}, false},
      {{"launcher", "--apply-launcher-release", "1"}, false},
  };
  for (const auto& [arguments, shown] : cases) {
    std::vector<platform::MessageBox> boxes;
    testing::internal::CaptureStderr();
    const int code = main::report_failure(
        error, arguments, [&](const platform::MessageBox& box) { boxes.push_back(box); });
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(written, "Локальный интерфейс не запустился: address in use\n");
    // The box text lacks the newline that ends the stderr line; a suppressed box must leave the
    // list empty.
    const std::vector<platform::MessageBox> expected =
        shown ? std::vector<platform::MessageBox>{{"Torvish Launcher",
                                                   "Локальный интерфейс не запустился: address "
                                                   "in use"}}
              : std::vector<platform::MessageBox>{};
    EXPECT_EQ(boxes, expected) << testing::PrintToString(arguments);
  }
}

}  // namespace
