/*
 * Passes each request through a fixed order of checks and handlers, where the first one to produce
 * a reply ends the routing. Host comes first, then Origin for a POST, then the account routes, the
 * pages for a GET, and last the desktop routes behind their token.
 */
#include "server/routes/router.hpp"

#include <string>
#include <string_view>

#include "server/routes/account_routes.hpp"
#include "server/routes/desktop_routes.hpp"
#include "server/routes/embedded_assets.hpp"
#include "server/routes/launcher_page.hpp"
#include "server/routes/request_checks.hpp"
#include "server/routes/session_cookie.hpp"

namespace server {

namespace {

constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kDesktopPrefix = "/api/desktop/";

// The page or embedded file a GET of `path` serves, if any.
std::optional<ServerResponse> page_or_asset(std::string_view path) {
  if (path == "/" || path == "/login" || path == "/register") return site_page();
  if (path == "/launcher") {
    return ServerResponse{.body = render_launcher_page(), .content_type = kHtmlContentType};
  }
  if (auto asset = find_static_asset(path)) return static_asset(asset->content_type, asset->bytes);
  return std::nullopt;
}

}  // namespace

ServerResponse not_found() { return json_error(404, "Страница не найдена."); }

ServerResponse route_request(const std::shared_ptr<AppState>& state, Request& request) {
  const std::string_view origin = state->origin;
  const std::string_view host = origin.substr(kHttpScheme.size());
  if (request.header("Host") != host) return json_error(403, "Недопустимый адрес запроса.");

  const std::string_view path = request.path();

  const bool is_get = request.method() == "GET";
  // A missing Origin compares unequal too, so such a POST gets 403 before its cookie or body is
  // looked at.
  if (request.method() == "POST" && request.header("Origin") != origin) {
    return json_error(403, "Войдите через страницу лаунчера.");
  }

  const std::string token = session_token_from_cookie(request.header("Cookie"));
  if (auto reply = route_account_request(state, request, path, token)) return std::move(*reply);
  if (is_get) {
    if (auto page = page_or_asset(path)) return std::move(*page);
  }
  if (path.starts_with(kDesktopPrefix)) {
    // Checked before the route table, so without the token an unknown desktop path gets 403, not
    // 404.
    if (!header_matches_secret(request.header(kDesktopTokenHeader), state->desktop_token)) {
      return json_error(403, "Это действие доступно в лаунчере.");
    }
    return route_desktop_request(state, request, path, token);
  }
  return not_found();
}

}  // namespace server
