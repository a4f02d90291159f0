/*
 * Checks that new password hashes come out as argon2id in PHC form, that verification works from
 * the figures written in a stored hash and refuses those over fixed caps, and that the cost can be
 * read back from the header. The constants are hashes made elsewhere, so verification is also
 * tested apart from the code that makes new hashes. Matching passwords are paired with near
 * misses, so a verifier that gives one answer to everything fails.
 */
#include "storage/password_hash.hpp"

#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace {

// Hashes of "correct horse" made by the reference argon2 tool with the salt
// "saltsaltsalt1234" and other figures than the launcher's own.
constexpr const char* kFourLanesThreePasses =
    "$argon2id$v=19$m=8192,t=3,p=4$c2FsdHNhbHRzYWx0MTIzNA$3mgkBeVla43pPqr6YnFDv5MQQrZI2TCw";
// The argon2i variant, which verification accepts although new hashes are argon2id.
constexpr const char* kArgon2i =
    "$argon2i$v=19$m=8192,t=1,p=1$c2FsdHNhbHRzYWx0MTIzNA$H5aTf26dCZS8FZOwzz1BVJOxEgAASuLKhMZQkpvLk6U";
// Memory of 262144 KiB and 8 lanes still verify, while the refusal test below uses 262145 and 9
// and must get false.
constexpr const char* kAtTheCaps =
    "$argon2id$v=19$m=262144,t=1,p=8$c2FsdHNhbHRzYWx0MTIzNA$Q9V20aYYKCZmrXb/mH/3Du6AsnoGOHYa/rdP4S34ki4";

TEST(PasswordHash, NewHashesAreArgon2idWithTheFixedCostInPhcForm) {
  auto hash = storage::hash_password("correct horse");
  ASSERT_TRUE(hash);
  // 16 salt bytes and 32 hash bytes in unpadded standard Base64.
  EXPECT_TRUE(std::regex_match(
      *hash, std::regex(R"(\$argon2id\$v=19\$m=19456,t=2,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43})")))
      << *hash;
  EXPECT_TRUE(storage::verify_password("correct horse", *hash));
  // The trailing space counts: a password is not trimmed before it is hashed or compared.
  EXPECT_FALSE(storage::verify_password("correct horse ", *hash));
}

// Takes the text between the last two dollar signs, so the input must hold at least two. Searching
// from end - 1 steps over the last one: "p=1$SALT$HASH" gives "SALT".
std::string salt_of(const std::string& phc) {
  const auto end = phc.rfind('$');
  const auto start = phc.rfind('$', end - 1) + 1;
  return phc.substr(start, end - start);
}

TEST(PasswordHash, EqualPasswordsGetDifferentSalts) {
  auto first = storage::hash_password("correct horse");
  auto second = storage::hash_password("correct horse");
  ASSERT_TRUE(first && second);
  // 16 bytes are 128 bits; at 6 bits a character that takes 22 characters without padding.
  EXPECT_EQ(salt_of(*first).size(), 22u);
  EXPECT_NE(salt_of(*first), salt_of(*second));
}

TEST(PasswordHash, StoredHashesVerifyWithTheFiguresTheyName) {
  for (const char* stored : {kFourLanesThreePasses, kArgon2i, kAtTheCaps}) {
    EXPECT_TRUE(storage::verify_password("correct horse", stored)) << stored;
    EXPECT_FALSE(storage::verify_password("correct horsE", stored)) << stored;
  }
}

// The malformed entries include an empty figure, a negative one, one too large for 32 bits,
// another algorithm and a missing hash part. Each must give false; an exception would fail the
// test too.
TEST(PasswordHash, HashesBeyondTheCapsOrMalformedAreRefusedUnverified) {
  // Valid hashes of the right password, each one figure past a cap.
  const char* refused[] = {
      "$argon2id$v=19$m=262145,t=1,p=1$c2FsdHNhbHRzYWx0MTIzNA$uQp2hyBaIg8ZivR7Yxl8BhO0Wey+Kc+u7Uvxe2F8huI",
      "$argon2id$v=19$m=8192,t=9,p=1$c2FsdHNhbHRzYWx0MTIzNA$as1sTdkGXGKrVYGl6yDX5qqUnTRV79sDfRccwry/0nc",
      "$argon2id$v=19$m=8192,t=1,p=9$c2FsdHNhbHRzYWx0MTIzNA$8W2r2l/eo4Akl0HqEqriqjzY5npHdhbLFQBxpTh43ng",
      // A memory figure that would ask for 4 TiB.
      "$argon2id$v=19$m=4294967295,t=1,p=1$c2FsdHNhbHRzYWx0MTIzNA$uQp2hyBaIg8ZivR7Yxl8BhO0Wey+Kc+u7Uvxe2F8huI",
      "",
      "plain text",
      "$argon2id$v=19$m=,t=1,p=1$c2FsdA$aGFzaA",
      "$argon2id$v=19$m=-5,t=1,p=1$c2FsdA$aGFzaA",
      "$argon2id$v=19$m=99999999999,t=1,p=1$c2FsdA$aGFzaA",
      "$scrypt$ln=16,r=8,p=1$c2FsdA$aGFzaA",
      "$argon2id$v=19$m=8192,t=3,p=4$c2FsdHNhbHRzYWx0MTIzNA$",
  };
  for (const char* stored : refused) {
    EXPECT_FALSE(storage::verify_password("correct horse", stored)) << stored;
  }
}

TEST(PasswordHash, ReadsTheCostFromTheHeader) {
  const auto cost = storage::read_argon2_cost(kFourLanesThreePasses);
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost->memory_kib, 8192u);
  EXPECT_EQ(cost->passes, 3u);
  EXPECT_EQ(cost->lanes, 4u);
  EXPECT_TRUE(storage::read_argon2_cost("$argon2i$m=64,t=1,p=1$c2FsdA$aGFzaA"));  // no version
  // The same three figures with t before m are refused, so their order is part of the format.
  EXPECT_FALSE(storage::read_argon2_cost("$argon2id$v=19$t=1,m=64,p=1$c2FsdA$aGFzaA"));
}

}  // namespace
