/*
 * Makes and checks Argon2 password hashes in their text form. Hashing draws a new salt and lets
 * the library encode the result together with its cost. Checking first parses the header by small
 * steps that each cut what they matched off the front of a view, compares the cost with the limit,
 * and only then runs the library.
 */
#include "storage/password_hash.hpp"

#include <argon2.h>

#include <array>
#include <charconv>
#include <vector>

#include "platform/system.hpp"

namespace storage {

namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Reads "name=<decimal>" at the front of `text` and drops it.
bool take_number(std::string_view& text, std::string_view name, std::uint32_t& out) {
  if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != '=') {
    return false;
  }
  const char* begin = text.data() + name.size() + 1;
  const char* end = text.data() + text.size();
  if (begin == end || *begin < '0' || *begin > '9') return false;
  auto [stop, error] = std::from_chars(begin, end, out);
  // A number beyond 32 bits, such as m=4294967296, fails here instead of wrapping to a small cost.
  if (error != std::errc()) return false;
  // From "m=19456,t=2" this leaves ",t=2" for the next step.
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
  return true;
}

bool take(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// The closing "$" is part of each match, so "$argon2i$" cannot match the start of "$argon2id$" and
// the order of the tests does not matter.
std::optional<argon2_type> read_type(std::string_view& phc) {
  if (take(phc, "$argon2id$")) return Argon2_id;
  if (take(phc, "$argon2i$")) return Argon2_i;
  if (take(phc, "$argon2d$")) return Argon2_d;
  return std::nullopt;
}

bool within(const Argon2Cost& cost, const Argon2Cost& limit) {
  return cost.memory_kib <= limit.memory_kib && cost.passes <= limit.passes &&
         cost.lanes <= limit.lanes;
}

}  // namespace

Result<std::string> hash_password(std::string_view password) {
  std::array<std::uint8_t, kSaltBytes> salt;
  TRY(platform::secure_random_bytes(salt));
  const auto& cost = kPasswordHashCost;
  // The library takes passes before memory, unlike the order in Argon2Cost. The length it returns
  // includes the terminating NUL.
  std::vector<char> encoded(argon2_encodedlen(cost.passes, cost.memory_kib, cost.lanes,
                                              kSaltBytes, kHashBytes, Argon2_id));
  const int status = argon2id_hash_encoded(cost.passes, cost.memory_kib, cost.lanes,
                                           password.data(), password.size(), salt.data(),
                                           salt.size(), kHashBytes, encoded.data(), encoded.size());
  if (status != ARGON2_OK) return fail(argon2_error_message(status));
  return std::string(encoded.data());
}

std::optional<Argon2Cost> read_argon2_cost(std::string_view phc) {
  if (!read_type(phc)) return std::nullopt;
  std::uint32_t version = 0;
  // The version may be absent: take_number then leaves the view untouched and reading goes on at
  // "m=". If it is present, a "$" must follow.
  if (take_number(phc, "v", version) && !take(phc, "$")) return std::nullopt;
  Argon2Cost cost{};
  if (!take_number(phc, "m", cost.memory_kib) || !take(phc, ",") ||
      !take_number(phc, "t", cost.passes) || !take(phc, ",") ||
      !take_number(phc, "p", cost.lanes) || !take(phc, "$")) {
    return std::nullopt;
  }
  return cost;
}

bool verify_password(std::string_view password, std::string_view phc) {
  std::string_view rest = phc;
  const auto type = read_type(rest);
  const auto cost = read_argon2_cost(phc);
  // The library would allocate whatever memory the string names, so the limit comes first:
  // m=262144 passes, m=262145 is refused.
  if (!type || !cost || !within(*cost, kMaxVerifiedCost)) return false;
  // The library reads the string up to its terminator, so an embedded NUL
  // would hide the rest of what was stored.
  if (phc.find('\0') != std::string_view::npos) return false;
  const std::string terminated(phc);
  // A wrong password, a malformed salt or hash and a library failure all give the same false.
  return argon2_verify(terminated.c_str(), password.data(), password.size(), *type) == ARGON2_OK;
}

}  // namespace storage
