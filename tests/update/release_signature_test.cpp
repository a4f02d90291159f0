/*
 * Tests the decision whether a release is genuine, from the text of the key down to the Ed25519
 * arithmetic. verify_release_signature decodes the key, then checks the size, the form of the
 * digest and the signature, and stops at the first failure; the tests compare whole error chains
 * to see which check spoke. Releases are signed with keys generated on the spot, so a test can
 * make one that is validly signed and still breaks another rule. The last tests build signatures
 * that satisfy the equation and must be refused all the same.
 */
#include "update/release_signature.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/digest.hpp"
#include "support/release_signing.hpp"
#include "update/hex_bytes.hpp"

namespace {

using test_support::ReleaseKey;
using update::Release;

// The tag is part of the signed lines, so the signing helper and the verifier must be given the
// same one.
constexpr std::string_view kPlatform = "linux-x64";

// value() makes malformed hex in a test fail loudly. Empty text has to decode to no bytes, as the
// first RFC vector needs.
std::vector<std::uint8_t> bytes_of(std::string_view hex) { return update::decode_hex(hex).value(); }

// A release whose signature covers exactly its own members.
Release signed_release(const ReleaseKey& key, std::uint64_t bytes, std::string sha256,
                       std::string_view version = "0.2.18") {
  Release release{.version = update::parse_semantic_version(version).value(),
                  .bytes = bytes,
                  .sha256 = std::move(sha256),
                  .signature = {}};
  // Reads the digest from `release`, because the parameter was moved from above. Neither size nor
  // digest is checked here, so invalid ones can be given a valid signature.
  release.signature =
      key.sign_hex(test_support::release_message(kPlatform, version, bytes, release.sha256));
  return release;
}

std::string upper(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A well-formed digest of 64 lower-case digits; what it was made from does not matter to these
// tests.
const std::string kDigest = platform::hex_digest(platform::DigestKind::sha256, "release");

// Each case breaks one rule, or two where the order of the checks is to be seen.
TEST(ReleaseSignature, ChecksSizeDigestFormAndSignatureInThatOrder) {
  const ReleaseKey key = ReleaseKey::generate();
  struct Case {
    const char* name;
    std::function<Release()> release;
    // The messages from the outermost to the innermost cause.
    std::vector<std::string> error;  // empty: accepted
  };
  // Two ways to spoil a valid release: with_signature puts in any text, while signed_over puts in
  // a genuine signature by the right key over other lines.
  const auto with_signature = [&](std::string signature) {
    Release release = signed_release(key, 4096, kDigest);
    release.signature = std::move(signature);
    return release;
  };
  const auto signed_over = [&](std::string message) {
    Release release = signed_release(key, 4096, kDigest);
    release.signature = key.sign_hex(message);
    return release;
  };
  const std::string lines = test_support::release_message(kPlatform, "0.2.18", 4096, kDigest);
  std::string crlf;
  // Turns each line feed into a carriage return and a line feed, so the lines read the same but
  // their bytes differ.
  for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Sizes from 4096 to 67108864 (64 × 1024 × 1024) are accepted, both ends included. Upper-case
  // digits are refused in the digest but accepted in the signature. The position in an "Invalid
  // character" message counts from 0, so the g in "00g0" is at 2. 126 digits decode to 63 bytes,
  // one short of a signature, and fail before the equation is tried, hence the shorter error
  // chain.
  const std::vector<Case> cases = {
      {"smallest size", [&] { return signed_release(key, 4096, kDigest); }, {}},
      {"largest size", [&] { return signed_release(key, 67108864, kDigest); }, {}},
      {"one byte too small",
       [&] { return signed_release(key, 4095, kDigest); },
       {"invalid release size"}},
      {"one byte too large",
       [&] { return signed_release(key, 67108865, kDigest); },
       {"invalid release size"}},
      {"upper-case digest under a valid signature",
       [&] { return signed_release(key, 4096, upper(kDigest)); },
       {"invalid release hash"}},
      {"63-digit digest before the signature is decoded",
       [&] {
         Release release = signed_release(key, 4096, kDigest.substr(1));
         // If the signature were decoded first, the error would name a bad character or an odd
         // length and not the hash.
         release.signature = "not hex";
         return release;
       },
       {"invalid release hash"}},
      {"65-digit digest before the signature is decoded",
       [&] {
         Release release = signed_release(key, 4096, kDigest + "0");
         release.signature = "not hex";
         return release;
       },
       {"invalid release hash"}},
      {"upper-case signature",
       [&] { return with_signature(upper(signed_release(key, 4096, kDigest).signature)); },
       {}},
      {"odd signature length", [&] { return with_signature("abc"); }, {"Odd number of digits"}},
      {"bad signature character",
       [&] { return with_signature("00g0"); },
       {"Invalid character 'g' at position 2"}},
      {"63-byte signature",
       [&] { return with_signature(std::string(126, '0')); },
       {"signature error"}},
      {"signature over CRLF lines",
       [&] { return signed_over(crlf); },
       {"signature error", "Verification equation was not satisfied"}},
      {"signature without the final line feed",
       [&] { return signed_over(lines.substr(0, lines.size() - 1)); },
       {"signature error", "Verification equation was not satisfied"}},
      {"signature for another platform",
       [&] {
         // Correct in all but the tag: a release signed for one platform must not pass on another.
         return signed_over(test_support::release_message("windows-x64", "0.2.18", 4096, kDigest));
       },
       {"signature error", "Verification equation was not satisfied"}},
      {"signature by another key",
       [&] { return signed_release(ReleaseKey::generate(), 4096, kDigest); },
       {"signature error", "Verification equation was not satisfied"}},
  };
  for (const auto& c : cases) {
    const auto verified =
        update::verify_release_signature(c.release(), kPlatform, key.stored_public_key());
    if (c.error.empty()) {
      EXPECT_TRUE(verified) << c.name << ": " << verified.error().whole();
    } else {
      ASSERT_FALSE(verified) << c.name;
      EXPECT_EQ(verified.error().chain(), c.error) << c.name;
    }
  }
}

TEST(ReleaseSignature, TheMessageWritesTheParsedVersionAndTheDigestAsReceived) {
  // Has both a pre-release and a build part, and both must come back in the message; dropping
  // either would change the signed bytes.
  const Release release{.version = update::parse_semantic_version("1.2.3-rc.1+b.7").value(),
                        .bytes = 4096,
                        .sha256 = "ABC",
                        .signature = {}};
  // The digest is neither checked nor put into lower case here, so "ABC" appears as it is. The
  // message ends with a line feed, which is signed too.
  EXPECT_EQ(update::signed_release_message(release, "windows-x64"),
            "torvish-launcher windows-x64 v1\n1.2.3-rc.1+b.7\n4096\nABC\n");
}

TEST(ReleaseSignature, KeyTextsThatAreNoKey) {
  const Release release = signed_release(ReleaseKey::generate(), 4096, kDigest);
  struct Case {
    std::string key;
    std::vector<std::string> error;
  };
  // 62 and 66 digits are valid hex but give 31 and 33 bytes where a key has 32. The last text has
  // the right length and encodes y = 2, low byte first, which belongs to no point on the curve.
  const std::vector<Case> cases = {
      {"zz", {"Invalid character 'z' at position 0"}},
      {"abc", {"Odd number of digits"}},
      {std::string(62, '1'), {"invalid update public key"}},
      {std::string(66, '1'), {"invalid update public key"}},
      {"02" + std::string(62, '0'), {"signature error", "Cannot decompress Edwards point"}},
  };
  for (const auto& c : cases) {
    const auto verified = update::verify_release_signature(release, kPlatform, c.key);
    ASSERT_FALSE(verified) << c.key;
    EXPECT_EQ(verified.error().chain(), c.error) << c.key;
  }
  // White space around the digits is trimmed; an invalid key wins over a bad size.
  const ReleaseKey key = ReleaseKey::generate();
  EXPECT_TRUE(update::verify_release_signature(signed_release(key, 4096, kDigest), kPlatform,
                                               " \t" + key.public_hex() + "\r\n"));
  // A size of 1 is invalid as well, so the message about the key shows that the key is decoded
  // first.
  EXPECT_EQ(update::verify_release_signature(signed_release(key, 1, kDigest), kPlatform, "zz")
                .error()
                .outermost(),
            "Invalid character 'z' at position 0");
}

TEST(ReleaseSignature, TheBuiltInKeyIsAValidKeyInItsStoredForm) {
  const std::string_view stored = update::kBuiltInUpdatePublicKey;
  // 64 digits and the two characters of the line ending; verification has to trim the latter.
  ASSERT_EQ(stored.size(), 66u);
  EXPECT_TRUE(platform::is_lowercase_hex(stored.substr(0, 64), 64));
  EXPECT_EQ(stored.substr(64), "\r\n");
  // A release signed by any other key gets as far as the equation.
  const auto verified = update::verify_release_signature(
      signed_release(ReleaseKey::generate(), 4096, kDigest), kPlatform);
  // No key was passed, so the built-in one was used. A key that could not be decoded would have
  // ended with another error, so reaching the equation shows that it is usable.
  ASSERT_FALSE(verified);
  EXPECT_EQ(
      verified.error().chain(),
      (std::vector<std::string>{"signature error", "Verification equation was not satisfied"}));
}

// Messages of zero, one and two bytes with signatures known to be right, so the verifier is tested
// apart from the code that signs in the other tests.
TEST(Ed25519, TheTestVectorsOfRfc8032Verify) {
  struct Vector {
    const char* public_key;
    const char* message;
    const char* signature;
  };
  const Vector vectors[] = {
      {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf"
       "9b46bd25bf5f0595bbe24655141438e7a100b"},
      {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f"
       "11d8c387b2eaeb4302aeeb00d291612bb0c00"},
      {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984"
       "dc6594a7c15e9716ed28dc027beceea1ec40a"},
  };
  for (const auto& v : vectors) {
    const auto key = bytes_of(v.public_key);
    const auto message_bytes = bytes_of(v.message);
    const std::string message(message_bytes.begin(), message_bytes.end());
    auto signature = bytes_of(v.signature);
    EXPECT_TRUE(update::verify_ed25519(key, message, signature)) << v.message;
    // Flips the lowest bit of one byte in the first half, which holds R; the same signature must
    // now fail.
    signature[5] ^= 1;
    EXPECT_FALSE(update::verify_ed25519(key, message, signature)) << v.message;
  }
}

// Signatures that satisfy the plain verification equation but break the
// strict rules; a lax verifier accepts each of them.
class StrictEd25519 : public testing::Test {
 protected:
  static constexpr std::string_view kMessage = "torvish-launcher linux-x64 v1\n";

  // The clamped secret scalar a, reduced, with A = [a]B.
  std::array<std::uint8_t, 32> secret_scalar() const {
    std::array<std::uint8_t, 32> clamped{};
    // Gives the first half of the seed's SHA-512 hash with the clamping bits set, which is the
    // scalar that Ed25519 signs with.
    crypto_sign_ed25519_sk_to_curve25519(clamped.data(), key_.secret_key.data());
    std::array<std::uint8_t, 64> wide{};
    // The reduction takes 64 bytes, low byte first, so the scalar goes into the lower half and the
    // zeros above leave its value as it is. It needs reducing because clamping sets bit 254, which
    // puts it above the group order.
    std::copy(clamped.begin(), clamped.end(), wide.begin());
    std::array<std::uint8_t, 32> reduced{};
    crypto_core_ed25519_scalar_reduce(reduced.data(), wide.data());
    return reduced;
  }

  // k = SHA-512(R || A || M) mod L.
  std::array<std::uint8_t, 32> challenge(const std::array<std::uint8_t, 32>& r) const {
    // The order R, key, message is fixed by Ed25519; any other gives a different k, and the
    // equation below would not hold.
    std::string input(r.begin(), r.end());
    input.append(key_.public_key.begin(), key_.public_key.end());
    input.append(kMessage);
    std::array<std::uint8_t, 64> hash{};
    crypto_hash_sha512(hash.data(), reinterpret_cast<const unsigned char*>(input.data()),
                       input.size());
    std::array<std::uint8_t, 32> k{};
    crypto_core_ed25519_scalar_reduce(k.data(), hash.data());
    return k;
  }

  ReleaseKey key_ = ReleaseKey::generate();
};

TEST_F(StrictEd25519, ASmallOrderRIsRefused) {
  // R is the neutral element and S = k·a, so [S]B = R + [k]A holds.
  std::array<std::uint8_t, 32> r{};
  // A point is stored as its y coordinate, low byte first, and the neutral element has y = 1.
  r[0] = 1;
  const auto k = challenge(r);
  std::array<std::uint8_t, 32> s{};
  // An ordinary signature has S = r + k·a. With R neutral, r is 0 and only the product is left.
  crypto_core_ed25519_scalar_mul(s.data(), k.data(), secret_scalar().data());
  std::array<std::uint8_t, 32> left{};
  std::array<std::uint8_t, 32> right{};
  // The variants without clamping are needed: clamping would change bits of the scalars, and the
  // two sides would no longer match.
  ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(left.data(), s.data()), 0);
  ASSERT_EQ(crypto_scalarmult_ed25519_noclamp(right.data(), k.data(), key_.public_key.data()), 0);
  ASSERT_EQ(left, right) << "the equation must hold for this test to mean anything";

  // A signature is the 32 bytes of R followed by the 32 bytes of S.
  std::vector<std::uint8_t> signature(r.begin(), r.end());
  signature.insert(signature.end(), s.begin(), s.end());
  const auto verified = update::verify_ed25519(key_.public_key, kMessage, signature);
  ASSERT_FALSE(verified);
  EXPECT_EQ(verified.error().outermost(), "signature error");
}

TEST_F(StrictEd25519, AnSAtOrAboveTheGroupOrderIsRefused) {
  const auto signature_hex = key_.sign_hex(kMessage);
  auto signature = bytes_of(signature_hex);
  // Shows that the signature is good before S is changed, so the refusal below comes from the
  // change alone.
  ASSERT_TRUE(update::verify_ed25519(key_.public_key, kMessage, signature));
  // S + L is the same scalar modulo L: a verifier that reduces S accepts it.
  const std::array<std::uint8_t, 32> order = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58,
                                              0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
                                              0,    0,    0,    0,    0,    0,    0,    0,
                                              0,    0,    0,    0,    0,    0,    0,    0x10};
  unsigned carry = 0;
  // Adds byte by byte from the lowest, with S starting at byte 32. For example 0xf0 + 0xed = 0x1dd
  // stores 0xdd and carries 1 into the next byte.
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = signature[32 + i] + order[i] + carry;
    signature[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  // S is below L, and L is below 2^253, so the sum stays under 2^254 and fits in the 32 bytes.
  ASSERT_EQ(carry, 0u);
  const auto verified = update::verify_ed25519(key_.public_key, kMessage, signature);
  ASSERT_FALSE(verified);
  // S + L is at least 2^252, so its top byte is 0x10 or more, and the scalar is refused before the
  // equation is tried.
  EXPECT_EQ(verified.error().chain(),
            (std::vector<std::string>{"signature error", "Cannot use scalar with high-bit set"}));
}

TEST_F(StrictEd25519, ASmallOrderKeyIsRefused) {
  // With A and R the neutral element and S = 0 the equation holds for any message.
  std::array<std::uint8_t, 32> identity{};
  identity[0] = 1;
  std::vector<std::uint8_t> signature(identity.begin(), identity.end());
  // Adds 32 zero bytes as S after the 32 bytes of R.
  signature.resize(64, 0);
  // Both sides are neutral whatever k is, so without a rule about the key this one signature would
  // fit all messages.
  EXPECT_FALSE(update::verify_ed25519(identity, kMessage, signature));
  EXPECT_FALSE(update::verify_release_signature(
      Release{.version = {}, .bytes = 4096, .sha256 = kDigest, .signature = {}}, kPlatform,
      platform::to_lower_hex(identity)));
}

}  // namespace
