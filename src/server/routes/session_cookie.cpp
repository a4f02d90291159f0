/*
 * Reads the session token out of a Cookie header, writes the Set-Cookie value and checks a token's
 * form.
 */
#include "server/routes/session_cookie.hpp"

#include "platform/digest.hpp"
#include "storage/unicode_text.hpp"

namespace server {

std::string session_token_from_cookie(std::optional<std::string_view> cookie_header) {
  if (!cookie_header) return {};
  std::string_view rest = *cookie_header;
  for (;;) {
    const std::size_t end = rest.find(';');
    // Pieces are usually parted by "; ", so the space is trimmed; on the last piece `end` is npos
    // and substr takes the rest.
    const std::string_view piece = storage::trim_white_space(rest.substr(0, end));
    const std::size_t equals = piece.find('=');
    // Split at the first "=", so "cv_session=a=b" gives the token "a=b", and a longer name ending
    // in cv_session does not match.
    if (equals != std::string_view::npos && piece.substr(0, equals) == kSessionCookieName) {
      return std::string(piece.substr(equals + 1));
    }
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
  }
}

std::string session_cookie(std::string_view token, bool keep) {
  std::string cookie(kSessionCookieName);
  cookie.append("=").append(token).append("; Path=/; HttpOnly; SameSite=Strict; Max-Age=");
  // Max-Age=0 makes the browser drop the cookie at once.
  cookie.append(keep ? std::to_string(kSessionCookieSeconds) : "0");
  return cookie;
}

bool is_session_token_form(std::string_view token) { return platform::is_lowercase_hex(token, 64); }

std::string_view token_for_site(std::string_view token) {
  return is_session_token_form(token) ? token : std::string_view();
}

}  // namespace server
