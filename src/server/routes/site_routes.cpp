#include "server/routes/site_routes.hpp"

#include "cloud/profile_texture.hpp"
#include "cloud/site_request.hpp"
#include "server/state/catalog_state.hpp"
#include "server/routes/session_cookie.hpp"
#include "server/routes/site_replies.hpp"

namespace server {

namespace {

constexpr const char* kNoProfileText = "Профиль сайта недоступен.";

// Adds `installed` and `updateAvailable` to every map object of the
// catalog, replacing what the site may have sent under those names; a null
// element becomes an object of just the two. Other values cannot take them
// and are passed on as they are.
void mark_local_state(const AppState& state, storage::JsonValue& catalog) {
  if (!catalog.is_object()) return;
  const auto maps = catalog.find("maps");
  if (maps == catalog.end() || !maps->is_array()) return;
  for (auto& map : *maps) {
    if (map.is_null()) map = storage::JsonValue::object();
    if (!map.is_object()) continue;
    CatalogMapState local;
    const auto id = map.find("id");
    const auto sha256 = map.find("sha256");
    const auto name = map.find("name");
    if (id != map.end() && id->is_string() && sha256 != map.end() && sha256->is_string() &&
        name != map.end() && name->is_string()) {
      local = catalog_map_state(state, id->get_ref<const std::string&>(),
                                sha256->get_ref<const std::string&>(),
                                name->get_ref<const std::string&>());
    }
    map["installed"] = local.installed;
    map["updateAvailable"] = local.update_available;
  }
}

}  // namespace

ServerResponse catalog_reply(AppState& state) {
  if (!state.site) return json_ok({{"maps", storage::JsonValue::array()}});
  // The catalog is the same for everyone: it is asked for without a session.
  auto reply = cloud::site_request(*state.site, "/api/maps", "", std::nullopt);
  if (!reply) return json_error(503, reply.error().outermost());
  mark_local_state(state, reply->body);
  return site_json_reply(*reply);
}

ServerResponse profile_reply(AppState& state, std::string_view token) {
  if (!state.site) return json_error(503, kNoProfileText);
  auto reply =
      cloud::site_request(*state.site, "/api/account/summary", token_for_site(token), std::nullopt);
  if (!reply) return json_error(503, reply.error().outermost());
  return site_json_reply(*reply);
}

ServerResponse profile_texture_reply(AppState& state, std::string_view token, bool cape) {
  if (!state.site) return json_error(503, kNoProfileText);
  auto png = cloud::fetch_profile_texture(*state.site, token, cape);
  if (!png) return json_error(503, png.error().outermost());
  return static_asset("image/png", *png);
}

}  // namespace server
