#pragma once
// The browser's session cookie `cv_session`: reading its token from a
// request's Cookie header and making the Set-Cookie value that keeps or
// clears it.

#include <optional>
#include <string>
#include <string_view>

#include "cloud/site_request.hpp"

namespace server {

using cloud::kSessionCookieName;
inline constexpr int kSessionCookieSeconds = 1'209'600;  // 14 days

// The token of the first "cv_session=" piece of a Cookie header value; empty
// without a header or such a piece. The form of the token is not checked.
std::string session_token_from_cookie(std::optional<std::string_view> cookie_header);

// Keeps the token for 14 days, or (keep off) tells the browser to drop it.
std::string session_cookie(std::string_view token, bool keep);

// A token in the form the site and the account store give out: 64 lowercase
// hexadecimal digits.
bool is_session_token_form(std::string_view token);

// The token to send to the site: a token of any other form than the site's
// own becomes the empty token, so no outside bytes reach a Cookie header.
std::string_view token_for_site(std::string_view token);

}  // namespace server
