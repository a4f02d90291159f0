/*
 * Requests a skin or cape with the session cookie and returns the bytes once the status and PNG
 * signature pass. A redirected skin request is answered by a second fetch, whose reply goes
 * through the same checks.
 */
#include "cloud/profile_texture.hpp"

#include "cloud/site_request.hpp"
#include "platform/digest.hpp"

namespace cloud {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

}  // namespace

Result<std::string> fetch_profile_texture(const SiteClient& client, std::string_view token,
                                          bool cape) {
  if (!platform::is_lowercase_hex(token, 64)) return fail("Войдите в профиль.");
  const std::string& origin = client.effective_origin();
  HttpRequest request =
      HttpRequest::get(origin + "/api/profile/" + (cape ? "cape" : "skin") + ".png");
  request.headers.push_back(session_cookie_header(token));
  HttpReply reply = TRY(client.api_agent().fetch(request, kProfileTextureLimit));

  // The client never follows redirects, so a 3xx arrives here as a reply. For a cape it falls
  // through to the status error.
  if (!cape && reply.head.status >= 300 && reply.head.status <= 399) {
    reply = TRY(client.api_agent().fetch(HttpRequest::get(origin + "/images/alex.png"),
                                         kProfileTextureLimit));
  }
  if (reply.head.status != 200) return fail("Текстура профиля недоступна.");
  std::string body = TRY(std::move(reply.body));
  if (!body.starts_with(kPngSignature)) return fail("Сайт вернул некорректную текстуру.");
  return body;
}

}  // namespace cloud
