#pragma once
// The Ed25519 signature of a release manifest, checked against the update
// public key built into the launcher. Only a signed manifest with a release
// size and digest of the accepted form passes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "update/release.hpp"

namespace update {

// The built-in key as stored: 64 lower-case hex digits and "\r\n".
extern const std::string_view kBuiltInUpdatePublicKey;

inline constexpr std::uint64_t kMinReleaseBytes = 4096;
inline constexpr std::uint64_t kMaxReleaseBytes = 64ull * 1024 * 1024;

// The four lines the site signs, each ending in a single line feed: the
// platform's line "torvish-launcher <platform> v1", the version, the size in
// decimal and the digest as received.
std::string signed_release_message(const Release& release, std::string_view release_platform);

// Checks the key, the size range, the digest's form (64 lower-case hex
// digits) and then the signature over the signed message, in that order.
Status verify_release_signature(const Release& release, std::string_view release_platform,
                                std::string_view public_key_text = kBuiltInUpdatePublicKey);

// Pure Ed25519 (RFC 8032) in the strict form: a non-canonical S, a small-order
// R and a small-order key are refused. The key must be 32 bytes and the
// signature 64. A refusal is text::kSignatureError with the cause behind it
// (update_texts.hpp).
Status verify_ed25519(std::span<const std::uint8_t> public_key, std::string_view message,
                      std::span<const std::uint8_t> signature);

}  // namespace update
