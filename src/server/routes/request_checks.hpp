#pragma once
// The comparison of the desktop token that the launcher page sends in
// X-Corvantis on every desktop route.

#include <optional>
#include <string_view>

namespace server {

inline constexpr std::string_view kDesktopTokenHeader = "X-Corvantis";

// Exactly the secret, byte for byte, in a time that does not depend on where
// the two first differ, so the token cannot be guessed byte by byte from
// reply times. A missing header never matches.
bool header_matches_secret(std::optional<std::string_view> header, std::string_view secret);

}  // namespace server
