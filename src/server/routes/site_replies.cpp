/*
 * Forwards the site's answer under the site's own status, which replaces the one json_ok set.
 */
#include "server/routes/site_replies.hpp"

namespace server {

ServerResponse site_json_reply(const cloud::SiteResponse& reply) {
  if (reply.status < 200 || reply.status > 599) return json_error(503, kSiteFailedText);
  ServerResponse response = json_ok(reply.body);
  response.status = reply.status;
  return response;
}

}  // namespace server
