/*
 * Makes one JSON API call and turns the reply into a status, a body and a possible session change.
 * site_request takes the origin chosen by the client, api_request builds the GET or POST for it,
 * and the reply is then read in order: status, first Set-Cookie, JSON. A failure in transport or
 * parsing ends the call with an error, while an HTTP error status does not.
 */
#include "cloud/site_request.hpp"

#include "platform/digest.hpp"

namespace cloud {
namespace {

const std::string kCookiePrefix = std::string(kSessionCookieName) + "=";
constexpr std::size_t kTokenLength = 64;

// Tab and 0x20 to 0x7E pass; other control bytes and bytes outside ASCII do not.
bool is_header_text(std::string_view text) {
  for (const char c : text) {
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return false;
  }
  return true;
}

}  // namespace

HttpHeader session_cookie_header(std::string_view token) {
  return {.name = "Cookie", .value = kCookiePrefix + std::string(token)};
}

std::optional<std::string> session_from_set_cookie(std::string_view header_value) {
  if (!is_header_text(header_value)) return std::nullopt;
  // Without a ';' find gives npos and substr keeps the whole value. "cv_session=; Path=/" leaves
  // "cv_session=", whose empty token means the session was cleared.
  const std::string_view pair = header_value.substr(0, header_value.find(';'));
  if (!pair.starts_with(kCookiePrefix)) return std::nullopt;
  const std::string_view token = pair.substr(kCookiePrefix.size());
  // A token of any other form gives none, so a malformed cookie changes nothing instead of ending
  // the session.
  if (token.empty() || platform::is_lowercase_hex(token, kTokenLength)) return std::string(token);
  return std::nullopt;
}

namespace {

// GET with the cookie alone, or POST with Origin, the cookie and the JSON body.
Result<HttpRequest> api_request(const std::string& origin, std::string_view path,
                                std::string_view token,
                                const std::optional<storage::JsonValue>& body) {
  std::string url = origin + std::string(path);
  const HttpHeader cookie = session_cookie_header(token);
  if (!body) {
    HttpRequest request = HttpRequest::get(std::move(url));
    request.headers.push_back(cookie);
    return request;
  }
  HttpRequest request = TRY(HttpRequest::post_json(std::move(url), *body));
  // The same origin the URL was built from, so the two agree on the fallback address as well.
  request.headers.push_back({.name = "Origin", .value = origin});
  request.headers.push_back(cookie);
  return request;
}

}  // namespace

Result<SiteResponse> site_request(const SiteClient& client, std::string_view path,
                                  std::string_view token,
                                  const std::optional<storage::JsonValue>& body) {
  auto request = api_request(client.effective_origin(), path, token, body);
  // A body that cannot be turned into a request takes the same error path as a failed transfer.
  auto reply = request ? client.api_agent().fetch(*request, kSiteReplyLimit)
                       : Result<HttpReply>(std::unexpected(request.error()));
  if (!reply) return std::unexpected(reply.error().context("Сайт лаунчера недоступен."));

  SiteResponse out;
  out.status = reply->head.status;
  if (const std::string* set_cookie = reply->head.first_header("Set-Cookie")) {
    out.session = session_from_set_cookie(*set_cookie);
  }
  // The head can arrive while the body fails, so the body has its own result. An error page that
  // is not JSON ends here too, and its status is lost to the caller.
  auto json = reply->body ? storage::parse_json(*reply->body)
                          : Result<storage::JsonValue>(std::unexpected(reply->body.error()));
  if (!json) return std::unexpected(json.error().context("Некорректный ответ сайта."));
  out.body = std::move(*json);
  return out;
}

}  // namespace cloud
