#pragma once
// Argon2 password hashes in the PHC string form
// ("$argon2id$v=19$m=19456,t=2,p=1$salt$hash").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace storage {

struct Argon2Cost {
  std::uint32_t memory_kib;
  std::uint32_t passes;
  std::uint32_t lanes;
};

// What new hashes are made with: Argon2id, 19456 KiB, 2 passes, 1 lane.
inline constexpr Argon2Cost kPasswordHashCost{19456, 2, 1};

// The most a stored hash may ask for before it is verified, so that a damaged
// or planted accounts file cannot make one sign-in take all memory or time.
inline constexpr Argon2Cost kMaxVerifiedCost{262144, 8, 8};

// Argon2id with kPasswordHashCost, a 32-byte output and 16 fresh salt bytes
// from the secure random source.
Result<std::string> hash_password(std::string_view password);

// The cost a PHC string names, when it is an Argon2 string whose header
// parses; salt and hash are left to the verifier.
std::optional<Argon2Cost> read_argon2_cost(std::string_view phc);

// True only when `phc` is an Argon2 string within kMaxVerifiedCost and the
// password matches it under the algorithm, version, cost and salt it names.
bool verify_password(std::string_view password, std::string_view phc);

}  // namespace storage
