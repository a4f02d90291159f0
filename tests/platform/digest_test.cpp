/*
 * Checks digests of text and of files, and the hex form they are written in. Published digests
 * serve as the expected values, both for hashing at once and for feeding a Hasher piece by piece.
 * digest_file has three good outcomes, which the last test tells apart: a digest, a length without
 * a digest, and no file.
 */
#include "platform/digest.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using platform::DigestKind;

struct KnownDigest {
  DigestKind kind;
  std::string input;
  std::string hex;
};

TEST(Digest, KnownVectors) {
  const KnownDigest cases[] = {
      {DigestKind::md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {DigestKind::sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {DigestKind::sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestKind::sha256, "abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {DigestKind::sha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::hex_digest(c.kind, c.input), c.hex) << c.input;
    // The same digest when the bytes arrive in pieces.
    platform::Hasher hasher(c.kind);
    // For the empty input this loop never runs, so hex() must also give the right digest when
    // update() was never called.
    for (char byte : c.input) hasher.update(std::string_view(&byte, 1));
    EXPECT_EQ(hasher.hex(), c.hex) << c.input;
  }
}

TEST(Digest, LowercaseHexForm) {
  EXPECT_TRUE(platform::is_lowercase_hex("0123456789abcdef", 16));
  EXPECT_FALSE(platform::is_lowercase_hex("0123456789abcdeF", 16));
  EXPECT_FALSE(platform::is_lowercase_hex("0123456789abcdeg", 16));
  // The length must match exactly: 15 and 17 digits are both refused where 16 are asked for.
  EXPECT_FALSE(platform::is_lowercase_hex("0123456789abcde", 16));
  EXPECT_FALSE(platform::is_lowercase_hex("0123456789abcdef0", 16));
  EXPECT_TRUE(platform::is_lowercase_hex("", 0));
}

TEST(Digest, BytesAsLowercaseHexHighNibbleFirst) {
  // 0x0f must keep its leading zero, and 0xa0 must come out as "a0" and not as "0a".
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
  EXPECT_EQ(platform::to_lower_hex(bytes), "000fa0ff5c");
}

TEST(Digest, FileDigestReadsOnlyWithinTheLimit) {
  test_support::TempDir dir;
  test_support::write_file(dir / "abc", "abc");
  const std::string abc_sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";

  auto at_limit = platform::digest_file(dir / "abc", DigestKind::sha1, 3);
  // The outer result tells whether the reading went well, the optional inside it whether there was
  // a file at all.
  ASSERT_TRUE(at_limit && at_limit->has_value());
  EXPECT_EQ((*at_limit)->length, 3u);
  EXPECT_EQ((*at_limit)->hex, abc_sha1);

  // Three bytes passed a limit of 3, so the limit is inclusive. With a limit of 2 the length is
  // still told, but the digest stays empty.
  auto over_limit = platform::digest_file(dir / "abc", DigestKind::sha1, 2);
  ASSERT_TRUE(over_limit && over_limit->has_value());
  EXPECT_EQ((*over_limit)->length, 3u);
  EXPECT_FALSE((*over_limit)->hex.has_value());

  // A path that runs through a regular file counts as missing too, and neither case is an error.
  for (const auto& missing : {dir / "none", dir / "abc" / "below-a-file"}) {
    auto none = platform::digest_file(missing, DigestKind::sha1, 3);
    ASSERT_TRUE(none) << missing;
    EXPECT_FALSE(none->has_value()) << missing;
  }
}

}  // namespace
