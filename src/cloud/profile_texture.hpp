#pragma once
// The signed-in player's skin or cape image from the site, for the launcher
// page's profile card and skin preview.

#include <cstddef>
#include <string>
#include <string_view>

#include "cloud/site_client.hpp"

namespace cloud {

inline constexpr std::size_t kProfileTextureLimit = 6 * 1024 * 1024;

// The PNG file exactly as the site sent it. A skin the site redirects is
// replaced by the site's default skin, fetched without the cookie.
Result<std::string> fetch_profile_texture(const SiteClient& client, std::string_view token,
                                          bool cape);

}  // namespace cloud
