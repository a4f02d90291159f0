#include "server/routes/request_checks.hpp"

#include <openssl/crypto.h>

namespace server {

bool header_matches_secret(std::optional<std::string_view> header, std::string_view secret) {
  // The secret's length is no secret (the token always has 64 digits).
  if (!header || header->size() != secret.size()) return false;
  return CRYPTO_memcmp(header->data(), secret.data(), secret.size()) == 0;
}

}  // namespace server
