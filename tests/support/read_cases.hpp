#pragma once
// One row of a table of record-reader cases: the text either reads as the
// expected record or fails with exactly the expected whole error text.

#include <string_view>

#include <gtest/gtest.h>

#include "platform/app_error.hpp"

namespace test_support {

// An empty `error` means `read` must hold `expected`; `label` names the row.
template <class T>
void expect_read_case(const Result<T>& read, const T& expected, std::string_view error,
                      std::string_view label) {
  if (error.empty()) {
    ASSERT_TRUE(read) << label << ": " << read.error().whole();
    EXPECT_EQ(*read, expected) << label;
  } else {
    ASSERT_FALSE(read) << label;
    EXPECT_EQ(read.error().whole(), error) << label;
  }
}

}  // namespace test_support
