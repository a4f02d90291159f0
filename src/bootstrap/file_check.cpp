/*
 * Digests the file with the recorded size as the limit and compares length and SHA-1; a missing
 * file gives false, not an error.
 */
#include "bootstrap/file_check.hpp"

#include "platform/digest.hpp"

namespace bootstrap {

Result<bool> verify_file(const std::filesystem::path& path, const Download& download) {
  const auto found = TRY(platform::digest_file(path, platform::DigestKind::sha1, download.size));
  if (!found) return false;
  const platform::FileDigest& digest = *found;
  return digest.length == download.size && digest.hex == download.sha1;
}

}  // namespace bootstrap
