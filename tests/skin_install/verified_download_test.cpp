#include "skin_install/verified_download.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/digest.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using skin_install::file_sha512_matches;
using skin_install::kMaxVerifiedFileBytes;

std::string sha512(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha512, bytes);
}

std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

TEST(FileSha512Matches, ComparesTheWholeDigestIgnoringCase) {
  test_support::TempDir dir;
  test_support::write_file(dir / "jar", "content");
  const std::string digest = sha512("content");
  struct Case {
    std::string expected;
    bool matches;
  };
  const Case cases[] = {
      {digest, true},
      {upper(digest), true},
      {digest.substr(0, 127), false},
      {digest + "0", false},
      {"", false},
      {sha512("other"), false},
  };
  for (const auto& c : cases) {
    auto matched = file_sha512_matches(dir / "jar", c.expected);
    ASSERT_TRUE(matched) << c.expected;
    EXPECT_EQ(*matched, c.matches) << c.expected;
  }
  auto missing = file_sha512_matches(dir / "none", digest);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST(FileSha512Matches, SizeLimitIsInclusive) {
  test_support::TempDir dir;
  const std::string zeros(kMaxVerifiedFileBytes, '\0');
  const std::string digest = sha512(zeros);
  // Sparse files of the limit and one byte more.
  for (auto [length, matches] : {std::pair{kMaxVerifiedFileBytes, true},
                                 std::pair{kMaxVerifiedFileBytes + 1, false}}) {
    const fs::path path = dir / ("zeros-" + std::to_string(length));
    test_support::write_file(path, "");
    fs::resize_file(path, length);
    auto matched = file_sha512_matches(path, digest);
    ASSERT_TRUE(matched) << length;
    EXPECT_EQ(*matched, matches) << length;
  }
  // Over the limit nothing is read, so not even the digest of the longer file matches.
  const fs::path longer = dir / ("zeros-" + std::to_string(kMaxVerifiedFileBytes + 1));
  auto matched = file_sha512_matches(longer, sha512(zeros + '\0'));
  ASSERT_TRUE(matched);
  EXPECT_FALSE(*matched);
}

}  // namespace
