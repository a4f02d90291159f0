/*
 * Checks how command line arguments select a start mode, which of them give an error, and how mode
 * flags are detected. The select_mode cases leave out the program name, while most has_mode_flag
 * cases include it. Arguments may hold bytes that are not valid UTF-8.
 */
#include "main/command_line.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using main::ApplyRelease;
using main::CheckForUpdates;
using main::FinishRelease;
using main::Mode;
using main::NormalStart;
using main::PrintVersion;

// Modes are compared by value, so the folder or process number they carry is checked as well as
// the kind.
struct ModeCase {
  std::vector<std::string> arguments;
  Mode expected;
};

// After --finish-launcher-release the second argument is taken as the folder whatever it looks
// like, even --no-open. Only an exact --no-open in third place gives FinishRelease; otherwise the
// start is normal and carries the folder. For --apply-launcher-release, the flag in the result is
// true only when the third argument is exactly desktop, and other words are ignored without an
// error.
TEST(SelectMode, OnlyTheFirstArgumentChoosesAndOnlyByExactBytes) {
  const std::vector<ModeCase> cases = {
      {{}, NormalStart{}},
      {{"--version"}, PrintVersion{}},
      {{"--version", "extra", "--serve"}, PrintVersion{}},
      {{"--Version"}, NormalStart{}},
      {{"--version=1"}, NormalStart{}},
      {{"-version"}, NormalStart{}},
      {{"foo", "--serve"}, NormalStart{}},
      {{"foo", "--version"}, NormalStart{}},
      {{"\xff\xfe"}, NormalStart{}},
      {{"--check-for-updates"}, CheckForUpdates{}},
      {{"--check-for-updates", "x"}, CheckForUpdates{}},
      {{"--finish-launcher-release"}, NormalStart{}},
      {{"--finish-launcher-release", "/tmp/torvish-release-a"},
       NormalStart{"/tmp/torvish-release-a"}},
      {{"--finish-launcher-release", "/tmp/r", "--no-open"}, FinishRelease{"/tmp/r"}},
      {{"--finish-launcher-release", "/tmp/r", "--no-open", "more"}, FinishRelease{"/tmp/r"}},
      {{"--finish-launcher-release", "/tmp/r", "--NO-OPEN"}, NormalStart{"/tmp/r"}},
      {{"--finish-launcher-release", "/tmp/r", "other"}, NormalStart{"/tmp/r"}},
      {{"--finish-launcher-release", "--no-open"}, NormalStart{"--no-open"}},
      {{"--finish-launcher-release", "/tmp/\xff"}, NormalStart{"/tmp/\xff"}},
      {{"--apply-launcher-release", "77"}, ApplyRelease{77, false}},
      {{"--apply-launcher-release", "77", "desktop"}, ApplyRelease{77, true}},
      {{"--apply-launcher-release", "77", "Desktop"}, ApplyRelease{77, false}},
      {{"--apply-launcher-release", "77", "check"}, ApplyRelease{77, false}},
      {{"--apply-launcher-release", "0"}, ApplyRelease{0, false}},
      {{"--apply-launcher-release", "4294967295", "desktop", "x"},
       ApplyRelease{4294967295u, true}},
  };
  for (const auto& c : cases) {
    auto mode = main::select_mode(c.arguments);
    // Arguments are printed through PrintToString because a case may be empty or hold unprintable
    // bytes.
    ASSERT_TRUE(mode) << testing::PrintToString(c.arguments) << ": " << mode.error().whole();
    EXPECT_EQ(*mode, c.expected) << testing::PrintToString(c.arguments);
  }
}

struct FailureCase {
  std::vector<std::string> arguments;
  std::string error;
};

// The process number must be plain digits that fit in 32 unsigned bits: 4294967295 is accepted
// above and 4294967296 is one too many. A sign or a leading space is an invalid digit. An argument
// that is not valid UTF-8 is reported as a missing process, whereas an empty one reaches the
// number parser and gets its message.
TEST(SelectMode, ModesThatCannotRunGiveTheirError) {
  const std::vector<FailureCase> cases = {
      {{"--serve"}, "Тестовый HTTP-режим доступен в отладочной сборке."},
      {{"--serve", "--version"}, "Тестовый HTTP-режим доступен в отладочной сборке."},
      {{"--apply-launcher-release"}, "Не указан процесс лаунчера."},
      {{"--apply-launcher-release", "\xff"}, "Не указан процесс лаунчера."},
      {{"--apply-launcher-release", ""}, "cannot parse integer from empty string"},
      {{"--apply-launcher-release", "12a"}, "invalid digit found in string"},
      {{"--apply-launcher-release", "-1"}, "invalid digit found in string"},
      {{"--apply-launcher-release", " 7"}, "invalid digit found in string"},
      {{"--apply-launcher-release", "4294967296"}, "number too large to fit in target type"},
      {{"--apply-launcher-release", "99999999999999999999999"},
       "number too large to fit in target type"},
  };
  for (const auto& c : cases) {
    auto mode = main::select_mode(c.arguments);
    ASSERT_FALSE(mode) << testing::PrintToString(c.arguments);
    EXPECT_EQ(mode.error().whole(), c.error) << testing::PrintToString(c.arguments);
  }
}

// Unlike select_mode, this looks at each position, so foo before --serve does not hide it. The
// flags for finishing a release and printing the version do not count here, and spelling must
// match exactly, so --serve=1 is not a match.
TEST(HasModeFlag, AnyArgumentCountsWhereverItStands) {
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"launcher"}, false},
      {{"launcher", "foo", "--serve"}, true},
      {{"launcher", "--check-for-updates"}, true},
      {{"launcher", "x", "y", "--apply-launcher-release"}, true},
      {{"--serve"}, true},
      {{"launcher", "--finish-launcher-release", "/tmp/r"}, false},
      {{"launcher", "--version"}, false},
      {{"launcher", "--SERVE", "--serve=1", "-serve"}, false},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(main::has_mode_flag(arguments), expected) << testing::PrintToString(arguments);
  }
}

}  // namespace
