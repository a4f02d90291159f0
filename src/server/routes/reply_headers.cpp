/*
 * Turns a route's reply into its header list and sends both.
 */
#include "server/routes/reply_headers.hpp"

#include <utility>

namespace server {

ResponseHeaders reply_headers(const ServerResponse& response) {
  ResponseHeaders headers = {
      {"Content-Type", response.content_type},
      {"Cache-Control", "no-store"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Content-Security-Policy", kContentSecurityPolicy},
  };
  if (response.set_cookie) headers.emplace_back("Set-Cookie", *response.set_cookie);
  return headers;
}

void send_reply(IncomingRequest& request, ServerResponse response) {
  // The headers are built while the reply is still whole; afterwards only its body is moved out,
  // so the content type and cookie they were made from stay intact.
  const ResponseHeaders headers = reply_headers(response);
  request.respond(response.status, headers, std::move(response.body));
}

}  // namespace server
