/*
 * Runs one table of byte strings through the validity check and the lossy conversion, so that both
 * agree on what is malformed.
 */
#include "platform/utf8_text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Text, ValidityAndLossyReplacement) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  // This is U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  // Literals such as "a\xFF" "b" are split because a hex escape would otherwise swallow the
  // following letter as another digit.
  const Case cases[] = {
      {"", true, ""},
      {"plain 1.21.1", true, "plain 1.21.1"},
      {"Сборка \xF0\x9F\x8E\xAE", true, "Сборка \xF0\x9F\x8E\xAE"},
      {"a\xFF"
       "b",
       false, "a" + r + "b"},
      {"\xC3", false, r},  // cut short at the end
      {"\xE2\x82"
       "x",
       false, r + "x"},                            // a truncated sequence is one replacement
      {"\xED\xA0\x80", false, r + r + r},          // surrogate
      {"\xC0\xAF", false, r + r},                  // overlong
      {"\xF4\x90\x80\x80", false, r + r + r + r},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(platform::to_utf8_lossy(c.bytes), c.lossy) << c.bytes;
  }
}

}  // namespace
