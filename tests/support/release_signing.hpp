#pragma once
// Ed25519 key pairs and signed release manifests for the self-update tests.
// Unit tests make a fresh pair per run; the test build of the launcher trusts
// one fixed pair, whose private half exists only in this test kit.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace test_support {

struct ReleaseKey {
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};  // seed and public key, as libsodium keeps it

  static ReleaseKey generate();
  // The pair whose public half is compiled into the test build.
  static ReleaseKey test_build_key();

  // 64 lower-case hex digits.
  std::string public_hex() const;
  // The stored form of a built-in key: the hex digits and "\r\n".
  std::string stored_public_key() const { return public_hex() + "\r\n"; }
  // The 64-byte signature of `message`, as lower-case hex.
  std::string sign_hex(std::string_view message) const;
};

// The four signed lines of a release for `platform`.
std::string release_message(std::string_view release_platform, std::string_view version,
                            std::uint64_t bytes, std::string_view sha256);

// A manifest whose signature covers exactly its own members.
std::string signed_manifest(const ReleaseKey& key, std::string_view version,
                            std::string_view executable,
                            std::string_view release_platform = "linux-x64");

// An executable of at least `bytes` bytes: a shell script that writes its
// arguments, one a line, to the file beside it named after it plus ".args".
std::string recording_release_script(std::size_t bytes);

}  // namespace test_support
