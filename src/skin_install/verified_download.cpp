#include "skin_install/verified_download.hpp"

#include <algorithm>

#include "platform/digest.hpp"

namespace skin_install {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

Result<bool> file_sha512_matches(const std::filesystem::path& path,
                                 std::string_view expected_sha512) {
  auto found = platform::digest_file(path, platform::DigestKind::sha512, kMaxVerifiedFileBytes);
  if (!found) return std::unexpected(found.error());
  if (!found->has_value() || !(*found)->hex) return false;
  return equal_ignoring_ascii_case(*(*found)->hex, expected_sha512);
}

}  // namespace skin_install
