/*
 * Decides whether a release's fields carry a valid signature of the update key. The public key
 * text is trimmed, decoded and tested as a curve point, the size and digest are checked for form,
 * and the signed text is then rebuilt from the release and verified with libsodium. The signature
 * covers that rebuilt text, so a change to its wording or line ends makes existing signatures
 * fail.
 */
#include "update/release_signature.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <array>

#include "platform/digest.hpp"
#include "update/hex_bytes.hpp"
#include "update/update_texts.hpp"

namespace update {

const std::string_view kBuiltInUpdatePublicKey = TORVISH_UPDATE_PUBLIC_KEY "\r\n";

namespace {

// The order of the Ed25519 group, little-endian as signatures store S.
constexpr std::array<std::uint8_t, 32> kGroupOrder = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// Compares from the last byte, the most significant in little-endian order, down to the first byte
// that differs. A top byte of 0x0f gives true at once, 0x11 gives false, and 0x10 leaves the
// decision to the bytes below. The scalar must not be longer than the 32 bytes of the order.
bool is_below_group_order(std::span<const std::uint8_t> scalar) {
  for (std::size_t i = scalar.size(); i-- > 0;) {
    if (scalar[i] != kGroupOrder[i]) return scalar[i] < kGroupOrder[i];
  }
  // A scalar equal to the order is refused too, since S must be strictly below it.
  return false;
}

std::unexpected<AppError> signature_error(std::string_view cause) {
  return std::unexpected(
      AppError::message(std::string(cause)).context(std::string(text::kSignatureError)));
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // A first character was found, so the search from the end finds one as well. For " ab\r\n" the
  // positions are 1 and 2, which gives a length of 2.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

Result<std::vector<std::uint8_t>> parse_public_key(std::string_view key_text) {
  auto key = TRY(decode_hex(trim(key_text)));
  // The length is settled before the point test, which reads 32 bytes through a bare pointer.
  if (key.size() != crypto_sign_PUBLICKEYBYTES) return fail(std::string(text::kInvalidPublicKey));
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure and repeated calls are harmless.
  if (sodium_init() < 0 || crypto_core_ed25519_is_valid_point(key.data()) != 1) {
    return signature_error(text::kBadPoint);
  }
  return key;
}

}  // namespace

// The platform is part of the signed text, so a signature made for one platform does not verify
// for another.
std::string signed_release_message(const Release& release, std::string_view release_platform) {
  return fmt::format("torvish-launcher {} v1\n{}\n{}\n{}\n", release_platform,
                     to_string(release.version), release.bytes, release.sha256);
}

Status verify_ed25519(std::span<const std::uint8_t> public_key, std::string_view message,
                      std::span<const std::uint8_t> signature) {
  // This must come first: the subspan below needs at least 32 bytes, and libsodium takes both
  // pointers without lengths.
  if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) {
    return signature_error(text::kEquationFailed);
  }
  if (!is_below_group_order(signature.subspan(32))) return signature_error(text::kHighScalar);
  // libsodium's check is the strict one: it refuses small-order R and keys.
  if (sodium_init() < 0 ||
      crypto_sign_verify_detached(signature.data(),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), public_key.data()) != 0) {
    return signature_error(text::kEquationFailed);
  }
  return {};
}

Status verify_release_signature(const Release& release, std::string_view release_platform,
                                std::string_view public_key_text) {
  const auto key = TRY(parse_public_key(public_key_text));
  if (release.bytes < kMinReleaseBytes || release.bytes > kMaxReleaseBytes) {
    return fail(std::string(text::kInvalidReleaseSize));
  }
  if (!platform::is_lowercase_hex(release.sha256, 64)) {
    return fail(std::string(text::kInvalidReleaseHash));
  }
  const auto signature = TRY(decode_hex(release.signature));
  if (signature.size() != crypto_sign_BYTES) return fail(std::string(text::kSignatureError));
  return verify_ed25519(key, signed_release_message(release, release_platform), signature);
}

}  // namespace update
