#pragma once
// Sending a route's reply with the service's fixed security headers.

#include "server/http/http_server.hpp"
#include "server/routes/response.hpp"

namespace server {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' blob:; object-src 'none'; frame-ancestors 'none'; "
    "base-uri 'none'; form-action 'self'";

// Content-Type, the five fixed headers and, when the reply has one, the
// Set-Cookie, in this order.
ResponseHeaders reply_headers(const ServerResponse& response);

void send_reply(IncomingRequest& request, ServerResponse response);

}  // namespace server
