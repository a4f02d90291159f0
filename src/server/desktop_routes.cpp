/*
 * Turns a desktop request into a response by its method and exact path, with not_found as the
 * answer when no route matches. Routes that start a job pass through up to three stages in order:
 * the session lookup, the parsing of the JSON body, and the job start itself. A failure at one
 * stage ends the request there, so the later stages never run. The handlers capture locals by
 * reference, which works because with_session and with_body call them before returning.
 */
#include "server/desktop_routes.hpp"

#include <functional>

#include "cloud/site_calls.hpp"
#include "server/play_services.hpp"
#include "server/request_body.hpp"
#include "server/router.hpp"
#include "server/settings_route.hpp"
#include "server/site_routes.hpp"
#include "server/status_reply.hpp"

namespace server {

namespace {

using JobStart = std::function<Status(const std::string& nickname)>;

// Every job start asks who is signed in first; only with a nickname is the
// body read and the job started.
ServerResponse with_session(AppState& state, std::string_view token, const JobStart& start) {
  // The lookup has three outcomes: an error means nobody could be asked and gives 503, an empty
  // optional means no one is signed in and gives 401, and a nickname lets the job start. The value
  // is an optional inside a Result, hence the double dereference below.
  auto nickname = desktop_session(state, token);
  if (!nickname) return json_error(503, nickname.error().whole());
  if (!*nickname) return json_error(401, "Войдите в профиль.");
  return json_result_response(start(**nickname));
}

// Reads the body as T, then starts the job with it.
template <class T, class Start>
Status with_body(Request& request, Start&& start) {
  auto body = read_json_request<T>(request);
  // A body that can't be read as T leaves as a failed Status, so with_session reports it the same
  // way as a job that failed to start.
  if (!body) return std::unexpected(std::move(body.error()));
  return std::forward<Start>(start)(*body);
}

// Shared by the catalog routes that differ only in their action. The nickname is ignored because
// start_catalog_job takes none, but a signed-in user is still required.
ServerResponse catalog_action(const std::shared_ptr<AppState>& state, Request& request,
                              std::string_view token, CatalogAction action) {
  return with_session(*state, token, [&](const std::string&) {
    return with_body<CatalogMap>(request, [&](const CatalogMap& map) {
      return start_catalog_job(state, map, action);
    });
  });
}

std::optional<ServerResponse> route_get(const std::shared_ptr<AppState>& state,
                                        std::string_view path, std::string_view token) {
  if (path == "/api/desktop/status") return status_reply(*state);
  if (path == "/api/desktop/catalog") return catalog_reply(*state);
  if (path == "/api/desktop/profile") return profile_reply(*state, token);
  if (path == "/api/desktop/profile/skin") return profile_texture_reply(*state, token, false);
  if (path == "/api/desktop/profile/cape") return profile_texture_reply(*state, token, true);
  if (path == "/api/desktop/maps") return json_result_response(get_maps(*state));
  return std::nullopt;
}

// Saving settings or the map folder answers directly from the request, while the routes that start
// a job go through with_session. An empty result tells the caller that no path matched.
std::optional<ServerResponse> route_post(const std::shared_ptr<AppState>& state,
                                         Request& request, std::string_view path,
                                         std::string_view token) {
  if (path == "/api/desktop/settings") {
    return json_result_response(apply_settings_request(*state, request));
  }
  if (path == "/api/desktop/maps") return json_result_response(save_map_folder(*state, request));
  if (path == "/api/desktop/maps/play") {
    return with_session(*state, token, [&](const std::string& nickname) {
      return with_body<MapLaunch>(request, [&](const MapLaunch& launch) {
        return start_map_launch(state, nickname, launch);
      });
    });
  }
  if (path == "/api/desktop/play") {
    return with_session(*state, token, [&](const std::string& nickname) {
      // With managed_dir set, the game starts on the default map, "orchid"; without it, start_game
      // gets no target at all.
      const auto target = state->managed_dir ? std::optional(default_map_id()) : std::nullopt;
      return start_game(state, nickname, target);
    });
  }
  if (path == "/api/desktop/install") {
    return with_session(*state, token, [&](const std::string&) {
      return start_build_job(state, /*automatic=*/false);
    });
  }
  if (path == "/api/desktop/catalog/play") {
    return with_session(*state, token, [&](const std::string& nickname) {
      // Unlike the other catalog routes this one needs the nickname, so it can't use
      // catalog_action; the map id from the body becomes the game's target.
      return with_body<CatalogMap>(request, [&](const CatalogMap& map) {
        return start_game(state, nickname, map.id);
      });
    });
  }
  if (path == "/api/desktop/catalog/install") {
    return catalog_action(state, request, token, CatalogAction::install);
  }
  if (path == "/api/desktop/catalog/update") {
    return catalog_action(state, request, token, CatalogAction::update);
  }
  if (path == "/api/desktop/catalog/reinstall") {
    return catalog_action(state, request, token, CatalogAction::reinstall);
  }
  if (path == "/api/desktop/catalog/delete") {
    return catalog_action(state, request, token, CatalogAction::remove);
  }
  return std::nullopt;
}

}  // namespace

std::string default_map_id() { return "orchid"; }

ServerResponse route_desktop_request(const std::shared_ptr<AppState>& state, Request& request,
                                     std::string_view path, std::string_view token) {
  // Stays empty for a method other than GET and POST, and also for a known path with the wrong
  // method: a GET of /api/desktop/install ends in not_found.
  std::optional<ServerResponse> reply;
  if (request.method() == "GET") reply = route_get(state, path, token);
  if (request.method() == "POST") reply = route_post(state, request, path, token);
  return reply ? std::move(*reply) : not_found();
}

Result<std::optional<std::string>> desktop_session(AppState& state, std::string_view token) {
  // When a site is configured its answer is final, even if it is an error; the local accounts are
  // consulted only without one.
  if (state.site) return cloud::fetch_session_nickname(*state.site, token);
  return state.accounts.with([&](const storage::Database& database) {
    return storage::session_account(database, token, state.activity.clock());
  });
}

}  // namespace server
