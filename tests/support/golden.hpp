#pragma once
// Golden files live in tests/golden/. A test compares its output with one;
// running the tests with TORVISH_UPDATE_GOLDEN=1 rewrites them instead.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace test_support {

::testing::AssertionResult matches_golden(std::string_view name, std::string_view actual);

}  // namespace test_support

#define EXPECT_GOLDEN(name, actual) EXPECT_TRUE(::test_support::matches_golden(name, actual))
