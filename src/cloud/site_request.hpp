#pragma once
// One call to the site's JSON API: the session cookie on every call, Origin
// and a JSON body on POST, the reply read whole (at most 64 KiB) as JSON, and
// what the first Set-Cookie says about the session.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/site_client.hpp"
#include "storage/json.hpp"

namespace cloud {

inline constexpr std::size_t kSiteReplyLimit = 65'536;

// The site's sign-in cookie, which the launcher's own page uses too.
inline constexpr std::string_view kSessionCookieName = "cv_session";

// The Cookie header that carries `token` (which may be empty) to the site.
HttpHeader session_cookie_header(std::string_view token);

struct SiteResponse {
  // Absent: nothing to change. Empty: the site cleared the session.
  // Otherwise the new session's 64 lowercase hex digits.
  std::optional<std::string> session;
  storage::JsonValue body;
  std::uint16_t status = 0;  // as received; judging it is the caller's business
};

// GET `path` (which begins with "/") without a body, POST with one. The
// token may be empty; the cookie "cv_session=" is sent all the same.
Result<SiteResponse> site_request(const SiteClient& client, std::string_view path,
                                  std::string_view token,
                                  const std::optional<storage::JsonValue>& body);

// The session named by a Set-Cookie header value, read as `SiteResponse::session`.
std::optional<std::string> session_from_set_cookie(std::string_view header_value);

}  // namespace cloud
