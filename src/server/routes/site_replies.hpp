#pragma once
// Passing a reply of the site's JSON API on to the page.

#include "cloud/site_request.hpp"
#include "server/routes/response.hpp"

namespace server {

// The text of a site that could not be used.
inline constexpr const char* kSiteFailedText = "Сайт лаунчера недоступен.";

// The site's status and JSON (compact, sorted keys), no cookie. A status no
// final HTTP reply can carry (below 200 or above 599) is answered 503 as a
// site that failed.
ServerResponse site_json_reply(const cloud::SiteResponse& reply);

}  // namespace server
