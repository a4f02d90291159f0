/*
 * Pins literal placeholder replacement, including text with no complete placeholder, which must
 * come back unchanged.
 */
#include "game/replace_text.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ReplaceAll, ReplacesEveryPlaceholderLeftToRightWithoutSearchingWhatItInserted) {
  const std::pair<const char*, const char*> cases[] = {
      {"natives-windows-${arch}", "natives-windows-64"},
      {"${arch}${arch}", "6464"},
      {"natives-linux", "natives-linux"},
      {"${arch", "${arch"},
      {"$${arch}}", "$64}"},
      {"", ""},
  };
  for (const auto& [key, expanded] : cases) {
    EXPECT_EQ(game::replace_all(key, "${arch}", "64"), expanded) << key;
  }
  // The inserted text holds the placeholder twice, so a search that looked at it again would keep
  // growing the result.
  EXPECT_EQ(game::replace_all("${arch}", "${arch}", "${arch}${arch}"), "${arch}${arch}");
}

}  // namespace
