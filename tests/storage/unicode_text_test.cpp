#include "storage/unicode_text.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(UnicodeText, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string input;
    std::string trimmed;
  };
  const Case cases[] = {
      {"  Steve_1 \t\n", "Steve_1"},
      {"\u00a0\u3000Steve\u2003", "Steve"},  // no-break, ideographic and em spaces
      {"\u2028a b\u0085", "a b"},            // line separator, next line
      {"a \u00a0 b", "a \u00a0 b"},          // inner space stays
      {"\u200bzero", "\u200bzero"},          // zero width space is not white space
      {"   ", ""},
      {"", ""},
      {"\xff ", "\xff"},  // an invalid byte is kept as a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(storage::trim_white_space(c.input), c.trimmed) << c.input;
  }
}

TEST(UnicodeText, TrimsTrailingWhiteSpaceOnly) {
  EXPECT_EQ(storage::trim_trailing_white_space(" \u00a0con \u3000"), " \u00a0con");
  EXPECT_EQ(storage::trim_trailing_white_space("\u2003 "), "");
  EXPECT_EQ(storage::trim_trailing_white_space("a\xc2"), "a\xc2");  // a cut character stays
}

TEST(UnicodeText, CountsScalarValuesNotBytes) {
  EXPECT_EQ(storage::count_scalar_values(""), 0u);
  EXPECT_EQ(storage::count_scalar_values("password"), 8u);
  EXPECT_EQ(storage::count_scalar_values("пароль12"), 8u);
  EXPECT_EQ(storage::count_scalar_values("😀😀"), 2u);
  EXPECT_EQ(storage::count_scalar_values("a\xff\xfe"), 3u);
}

TEST(UnicodeText, LowerCasesByTheFullMappingOfTheWholeText) {
  struct Case {
    std::string input;
    std::string lower;
  };
  const Case cases[] = {
      {"Mods/A.JAR", "mods/a.jar"},
      {"ПАПКА/Мир", "папка/мир"},
      {"ΟΔΟΣ", "οδος"},                   // final sigma at the end of a word
      {"ΣΑ/ΟΔΟΣ", "σα/οδος"},             // and only there
      {"ΟΔΟΣ.txt", "οδοσ.txt"},           // "." is skipped: a letter follows
      {"\u0130x", "i\u0307x"},            // İ becomes two characters
      {"\u212a", "k"},                    // the Kelvin sign
      {"already lower", "already lower"},
      {"", ""},
      {"A\xff" "B", "a\ufffd" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(storage::unicode_lowercase(c.input), c.lower) << c.input;
}

}  // namespace
