/*
 * Checks how an error gathers contexts and how a result carries it up to the caller. The texts
 * form a chain from the outermost context to the cause: whole() joins them with ": " and
 * outermost() gives the first one. The helpers number and doubled_sum fail at a chosen step, so
 * the TRY macros can be seen leaving a function early.
 */
#include "platform/app_error.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

Result<int> number(bool good) {
  if (!good) return fail("нет числа");
  return 2;
}

// Passes the first step's failure on unchanged, the second's under a context;
// `steps` counts how far it got.
Result<int> doubled_sum(bool first_good, bool second_good, int& steps) {
  const int first = TRY(number(first_good));
  ++steps;
  const int second = TRY_CONTEXT("второе число", number(second_good));
  ++steps;
  return 2 * (first + second);
}

TEST(AppError, OneElementShowsTheSameTextInBothForms) {
  const auto error = AppError::message("Недопустимая версия Minecraft.");
  EXPECT_EQ(error.whole(), "Недопустимая версия Minecraft.");
  EXPECT_EQ(error.outermost(), "Недопустимая версия Minecraft.");
}

TEST(AppError, ContextsStandInFrontOfTheCauseOutermostFirst) {
  // The cause's text comes from the system, so the expectations are built from cause.whole() and
  // not from a literal.
  const auto cause = AppError::from_errno(ENOENT);
  const auto once = cause.context("Не читается файл /x/settings.json");
  EXPECT_EQ(once.whole(), "Не читается файл /x/settings.json: " + cause.whole());
  EXPECT_EQ(once.outermost(), "Не читается файл /x/settings.json");

  const auto twice = once.context("Локальный интерфейс не запустился.");
  // The joint is added whatever the context ends with, so one ending in a full stop gives ".: ".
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

TEST(AppError, TryGivesTheValueOrReturnsTheErrorAtOnce) {
  struct Case {
    bool first_good;
    bool second_good;
    int steps;
    std::string outcome;  // the value, or the whole error
  };
  // Both good gives 2 * (2 + 2) = 8 after two steps. A first failure leaves before any step is
  // counted, a second one after the first step.
  for (const Case& c : {Case{true, true, 2, "8"}, Case{false, true, 0, "нет числа"},
                        Case{true, false, 1, "второе число: нет числа"}}) {
    int steps = 0;
    const Result<int> result = doubled_sum(c.first_good, c.second_good, steps);
    EXPECT_EQ(result ? std::to_string(*result) : result.error().whole(), c.outcome);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(AppError, AResultTakesAnErrorOverAValueThatCannotBeAssigned) {
  struct Held {
    explicit Held(int v) : value(std::make_unique<int>(v)) {}
    Held(Held&&) = default;
    Held& operator=(Held&&) = delete;
    std::unique_ptr<int> value;
  };
  Result<Held> held = Held(3);
  ASSERT_TRUE(held);
  // Held can be moved into place but not assigned, so the result must destroy the value and then
  // build the error there.
  held = std::unexpected(AppError::message("released"));
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().whole(), "released");
}

TEST(AppError, APlainExpectedBecomesAResult) {
  const std::expected<int, AppError> plain = std::unexpected(AppError::message("plain"));
  const Result<int> result = plain;
  EXPECT_EQ(result.error().whole(), "plain");
  // A default-made expected of void holds success, so the status must be true.
  const Status done = std::expected<void, AppError>();
  EXPECT_TRUE(done);
}

}  // namespace
