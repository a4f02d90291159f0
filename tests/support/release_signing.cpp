/*
 * Makes Ed25519 keys, signs release descriptions with them and wraps the result in a JSON
 * manifest. signed_manifest takes size and hash from the executable itself, builds the message
 * from them and signs it, so the figures shown and the figures signed agree. Both ways of making a
 * key start libsodium first.
 */
#include "support/release_signing.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <stdexcept>

#include "platform/digest.hpp"

namespace test_support {

namespace {

// The private half of the test build's key; the launcher never holds it.
constexpr std::string_view kTestBuildSeed =
    "85ae3dcf10a63991ebc15e2ac78334e6f6cf00cd18168a07b40b036fd0f05cd8";

// sodium_init returns 1 when the library is already running, so repeated calls pass and only a
// negative result is a failure.
void require_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
}

}  // namespace

ReleaseKey ReleaseKey::generate() {
  require_sodium();
  ReleaseKey key;
  crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
  return key;
}

ReleaseKey ReleaseKey::test_build_key() {
  require_sodium();
  std::array<std::uint8_t, 32> seed{};
  std::size_t length = 0;
  if (sodium_hex2bin(seed.data(), seed.size(), kTestBuildSeed.data(), kTestBuildSeed.size(),
                     nullptr, &length, nullptr) != 0 ||
      length != seed.size()) {
    throw std::runtime_error("bad test key seed");
  }
  ReleaseKey key;
  // The same seed gives the same pair on each run, unlike generate().
  crypto_sign_seed_keypair(key.public_key.data(), key.secret_key.data(), seed.data());
  return key;
}

std::string ReleaseKey::public_hex() const { return platform::to_lower_hex(public_key); }

std::string ReleaseKey::sign_hex(std::string_view message) const {
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secret_key.data());
  return platform::to_lower_hex(signature);
}

// The signature covers these exact bytes, including the last newline, so whoever verifies it must
// rebuild the text byte for byte.
std::string release_message(std::string_view release_platform, std::string_view version,
                            std::uint64_t bytes, std::string_view sha256) {
  return fmt::format("torvish-launcher {} v1\n{}\n{}\n{}\n", release_platform, version, bytes,
                     sha256);
}

std::string signed_manifest(const ReleaseKey& key, std::string_view version,
                            std::string_view executable, std::string_view release_platform) {
  const std::string sha256 = platform::hex_digest(platform::DigestKind::sha256, executable);
  const std::string signature =
      key.sign_hex(release_message(release_platform, version, executable.size(), sha256));
  // Doubled braces print as single ones. Nothing is escaped, so `version` must not hold quotes or
  // backslashes.
  return fmt::format(R"({{"version": "{}", "bytes": {}, "sha256": "{}", "signature": "{}"}})",
                     version, executable.size(), sha256, signature);
}

// The padding is whole shell comment lines, which leave the behaviour unchanged but may overshoot:
// for 100 bytes the 41-byte script grows by 34 to 75 and then to 109.
std::string recording_release_script(std::size_t bytes) {
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n";
  const std::string filler = "# a newer release of the launcher\n";
  while (script.size() < bytes) script += filler;
  return script;
}

}  // namespace test_support
