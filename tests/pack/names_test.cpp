#include "pack/names.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

struct NameCase {
  std::string name;
  bool accepted;
};

TEST(SafeFileName, RefusesWhatCannotBeOneWindowsPathComponent) {
  const NameCase cases[] = {
      {"", false},
      {"world ", false},
      {"world.", false},
      {"..", false},
      {"world\tname", false},
      {"world\x7f", false},
      {"world\u0085", false},  // a C1 control character
      {"world\u009f", false},
      {std::string("a\0b", 3), false},
      {"a:b", false},
      {"a|b", false},
      {"a<b", false},
      {"a>b", false},
      {"a\"b", false},
      {"a/b", false},
      {"a\\b", false},
      {"a?b", false},
      {"a*b", false},
      {"caf\xc3", false},       // cut off inside a character
      {"\xff\xfe", false},      // not UTF-8 at all
      {"\xc0\xaf", false},      // an overlong "/"
      {"\xed\xa0\x80", false},  // a surrogate
      {"world", true},
      {"My World (2)", true},
      {"Мир_1", true},
      {"世界 🌍", true},
      {"world\u00a0", true},  // only a plain space is refused at the end
      {"a\u00a0", true},
      {" leading space", true},
      {std::string(1000, 'x'), true},  // no length limit of its own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pack::is_safe_file_name(c.name), c.accepted) << '"' << c.name << '"';
  }
}

TEST(SafeFileName, RefusesDeviceNamesBeforeTheFirstFullStop) {
  const NameCase cases[] = {
      {"con", false},
      {"CON", false},
      {"Con.txt", false},
      {"aux.tar.gz", false},
      {"nul.tar.gz", false},
      {"prn", false},
      {"conin$", false},
      {"conout$", false},
      {"CONOUT$.log", false},
      {"com1", false},
      {"lpt9", false},
      {"LpT5.txt", false},
      {"com\u00b9", false},  // superscript digits count as well
      {"LPT\u00b2", false},
      {"com\u00b3.zip", false},
      {"con  .txt", false},  // white space before the full stop is ignored
      {"con\u00a0\u3000.txt", false},
      {"nul\u2003", false},
      {"x.con", true},
      {".minecraft", true},  // empty stem
      {".con", true},
      {" con", true},        // leading white space is kept, so no device
      {"\u00a0.txt", true},  // a stem of white space only
      {"com0", true},
      {"com10", true},
      {"lpt0", true},
      {"com\u2074", true},  // superscript four is no device
      {"console", true},
      {"lpt", true},
      {"conin", true},
      {"nul_file", true},
      {"ｃｏｎ", true},  // only ASCII letters are folded
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pack::is_safe_file_name(c.name), c.accepted) << '"' << c.name << '"';
  }
}

TEST(VersionId, AcceptsSafeAsciiIdsOfAtMost128Bytes) {
  const NameCase cases[] = {
      {"1.21.1", true},
      {"1.20.1-forge-47.3.0", true},
      {"fabric-loader-0.16.5-1.21.1", true},
      {"1.7.10_pre4+build.2", true},
      {"24w14a", true},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {"", false},
      {"1.21 1", false},
      {"1.21/1", false},
      {"..\\1.21", false},
      {"1.21.", false},
      {"nul", false},
      {"com1.21", false},
      {"версия", false},
      {"1.21\u00a0", false},
      {"1:21", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pack::is_valid_version_id(c.name), c.accepted) << '"' << c.name << '"';
  }
}

TEST(MapIds, LowercaseLettersDigitsAndDashUpToThirtyTwo) {
  const struct {
    std::string name;
    bool accepted;
  } cases[] = {
      {"orchid", true},
      {"river-keeper-2", true},
      {std::string(32, 'a'), true},
      {std::string(33, 'a'), false},
      {"", false},
      {"Orchid", false},
      {"a_b", false},
      {"a.b", false},
      {"..", false},
      {"a/b", false},
      {"con", false},
      {"lpt9", false},
      {"карта", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pack::is_valid_map_id(c.name), c.accepted) << '"' << c.name << '"';
  }
}

}  // namespace
