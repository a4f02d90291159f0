/*
 * Answers the site routes without asking any site: the catalog is an empty list, and the profile
 * and its textures get a 503.
 */
#include "server/site_routes.hpp"

namespace server {

namespace {

constexpr const char* kNoProfileText = "Профиль сайта недоступен.";

}  // namespace

ServerResponse catalog_reply(AppState&) { return json_ok({{"maps", storage::JsonValue::array()}}); }

ServerResponse profile_reply(AppState&, std::string_view) { return json_error(503, kNoProfileText); }

ServerResponse profile_texture_reply(AppState&, std::string_view, bool) {
  return json_error(503, kNoProfileText);
}

}  // namespace server
