/*
 * Checks bootstrap::verify_file with one three-byte file and a table of download records. Only a
 * record with both the right length and the right digest may match. A missing file, or a path that
 * runs through a plain file, has to come back as a false value and not as an error.
 */
#include "bootstrap/file_check.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

// The SHA-1 of the three bytes "abc", which the test writes to disk.
const std::string kAbcSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";

TEST(VerifyFile, MatchesOnlyTheRightLengthAndDigest) {
  test_support::TempDir dir;
  test_support::write_file(dir / "abc", "abc");
  struct Case {
    std::string file;
    bootstrap::Download download;
    bool matches;
  };
  const Case cases[] = {
      {"abc", {"u", kAbcSha1, 3}, true},
      {"abc", {"u", kAbcSha1, 2}, false},
      {"abc", {"u", kAbcSha1, 4}, false},
      {"abc", {"u", std::string(40, '0'), 3}, false},
      // The digest is compared as written: upper-case digits do not match.
      {"abc", {"u", "A9993E364706816ABA3E25717850C26C9CD0D89D", 3}, false},
      {"missing", {"u", kAbcSha1, 3}, false},
      {"abc/below-a-file", {"u", kAbcSha1, 3}, false},
  };
  for (const auto& c : cases) {
    auto matched = bootstrap::verify_file(dir / c.file, c.download);
    ASSERT_TRUE(matched) << c.file << ": " << matched.error().whole();
    EXPECT_EQ(*matched, c.matches) << c.file << " " << c.download.sha1 << " " << c.download.size;
  }
}

}  // namespace
