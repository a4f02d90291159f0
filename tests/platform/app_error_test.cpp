#include "platform/app_error.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AppError, OneElementShowsTheSameTextInBothForms) {
  const auto error = AppError::message("Недопустимая версия Minecraft.");
  EXPECT_EQ(error.whole(), "Недопустимая версия Minecraft.");
  EXPECT_EQ(error.outermost(), "Недопустимая версия Minecraft.");
}

TEST(AppError, ContextsStandInFrontOfTheCauseOutermostFirst) {
  const auto cause = AppError::from_errno(ENOENT);
  const auto once = cause.context("Не читается файл /x/settings.json");
  EXPECT_EQ(once.whole(), "Не читается файл /x/settings.json: " + cause.whole());
  EXPECT_EQ(once.outermost(), "Не читается файл /x/settings.json");

  const auto twice = once.context("Локальный интерфейс не запустился.");
  EXPECT_EQ(twice.whole(),
            "Локальный интерфейс не запустился.: Не читается файл /x/settings.json: " + cause.whole());
  EXPECT_EQ(twice.chain().size(), 3u);
}

TEST(AppError, WithContextPassesSuccessThrough) {
  Result<int> good = 5;
  EXPECT_EQ(with_context(good, "ignored").value(), 5);
  Result<int> bad = fail("inner");
  EXPECT_EQ(with_context(bad, "outer").error().whole(), "outer: inner");
}

}  // namespace
