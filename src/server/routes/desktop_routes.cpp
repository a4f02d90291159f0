/*
 * Answers the launcher page's API from one constant table that pairs a method and an exact path
 * with a plain function. route_desktop_request walks that table, and desktop_get_waits reads the
 * same rows so that the request loop can pick a lane before routing. The routes that start a job
 * or a game nest two steps: with_session resolves the nickname through desktop_session, then
 * with_body parses the record where one is needed, and the innermost lambda starts the work.
 * Failures of the body or the start travel back as a Status and leave as 400, while session
 * failures are answered 503 or 401.
 */
#include "server/routes/desktop_routes.hpp"

#include <algorithm>
#include <functional>

#include "cloud/site_calls.hpp"
#include "server/jobs/catalog_jobs.hpp"
#include "server/jobs/current_build.hpp"
#include "server/jobs/default_map.hpp"
#include "server/jobs/map_folder_view.hpp"
#include "server/jobs/map_play_job.hpp"
#include "server/jobs/play_job.hpp"
#include "server/routes/request_body.hpp"
#include "server/routes/router.hpp"
#include "server/routes/settings_route.hpp"
#include "server/routes/site_routes.hpp"
#include "server/routes/status_reply.hpp"
#include "user_maps/map_folder.hpp"

namespace server {

namespace {

using JobStart = std::function<Status(const std::string& nickname)>;

// Every job start asks who is signed in first; only with a nickname is the
// body read and the job started.
ServerResponse with_session(AppState& state, std::string_view token, const JobStart& start) {
  // Two layers are unwrapped here: the Result fails when the session could not be looked up (503),
  // and the optional inside it is empty when the lookup worked but nobody is signed in (401). Only
  // after both checks may **nickname be read.
  auto nickname = desktop_session(state, token);
  if (!nickname) return json_error(503, nickname.error().whole());
  if (!*nickname) return json_error(401, "Войдите в профиль.");
  return json_result_response(start(**nickname));
}

// Reads the body as T, then starts the job with it.
template <class T, class Start>
Status with_body(Request& request, Start&& start) {
  // A refused or malformed body returns before `start` runs, so no job begins on partial input;
  // with_session turns the failed Status into a 400.
  auto body = read_json_request<T>(request);
  if (!body) return std::unexpected(std::move(body.error()));
  return std::forward<Start>(start)(*body);
}

// Every desktop route: its method, its path, what answers it and whether a
// GET may wait for its answer (on the site, or on a folder of any size).
struct DesktopRoute {
  std::string_view method;
  std::string_view path;
  // A plain function pointer keeps the table constexpr, so a handler cannot capture; variants such
  // as the catalog actions are template instances instead.
  ServerResponse (*answer)(const std::shared_ptr<AppState>& state, Request& request,
                           std::string_view token);
  // Matters for GET rows alone: lane_of sends a POST to the ordered lane before it looks at this
  // flag.
  bool waits = false;
};

ServerResponse catalog_action(const std::shared_ptr<AppState>& state, Request& request,
                              std::string_view token, CatalogAction action) {
  // The lambdas capture by reference, which holds because with_session and with_body call them
  // before returning.
  return with_session(*state, token, [&](const std::string&) {
    return with_body<CatalogMap>(
        request, [&](const CatalogMap& map) { return start_catalog_job(state, map, action); });
  });
}

template <CatalogAction Action>
ServerResponse catalog_route(const std::shared_ptr<AppState>& state, Request& request,
                             std::string_view token) {
  return catalog_action(state, request, token, Action);
}

ServerResponse play_route(const std::shared_ptr<AppState>& state, Request&,
                          std::string_view token) {
  return with_session(*state, token, [&](const std::string& nickname) {
    // No body is read: the map comes from default_play_target, whereas catalog_play_route takes
    // the id from the posted record.
    return start_game(state, nickname, default_play_target(*state));
  });
}

ServerResponse catalog_play_route(const std::shared_ptr<AppState>& state, Request& request,
                                  std::string_view token) {
  return with_session(*state, token, [&](const std::string& nickname) {
    return with_body<CatalogMap>(
        request, [&](const CatalogMap& map) { return start_game(state, nickname, map.id); });
  });
}

ServerResponse install_route(const std::shared_ptr<AppState>& state, Request&,
                             std::string_view token) {
  return with_session(*state, token, [&](const std::string&) {
    return start_build_job(state, /*automatic=*/false);
  });
}

ServerResponse map_play_route(const std::shared_ptr<AppState>& state, Request& request,
                              std::string_view token) {
  return with_session(*state, token, [&](const std::string& nickname) {
    return with_body<MapLaunch>(request, [&](const MapLaunch& launch) {
      return start_map_launch(state, nickname, launch);
    });
  });
}

ServerResponse save_maps_route(const std::shared_ptr<AppState>& state, Request& request,
                               std::string_view) {
  // TRY leaves the enclosing function with the error, so it needs one that returns a Result; the
  // route itself returns a ServerResponse, hence the lambda called on the spot.
  auto saved = [&]() -> Result<storage::JsonValue> {
    return save_map_folder(*state, TRY(read_json_request<user_maps::MapFolder>(request)));
  };
  return json_result_response(saved());
}

ServerResponse settings_route(const std::shared_ptr<AppState>& state, Request& request,
                              std::string_view) {
  return json_result_response(apply_settings_request(*state, request));
}

ServerResponse status_route(const std::shared_ptr<AppState>& state, Request&, std::string_view) {
  return status_reply(*state);
}

ServerResponse catalog_route_get(const std::shared_ptr<AppState>& state, Request&,
                                 std::string_view) {
  return catalog_reply(*state);
}

ServerResponse profile_route(const std::shared_ptr<AppState>& state, Request&,
                             std::string_view token) {
  return profile_reply(*state, token);
}

template <bool Cape>
ServerResponse texture_route(const std::shared_ptr<AppState>& state, Request&,
                             std::string_view token) {
  return profile_texture_reply(*state, token, Cape);
}

ServerResponse get_maps_route(const std::shared_ptr<AppState>& state, Request&, std::string_view) {
  return json_result_response(get_maps(*state));
}

// A path may stand under two methods: GET /api/desktop/maps is a waiting read, POST to the same
// path saves the folder. A new GET that can block needs the `true`, or the receive loop would
// answer it itself and hold up the requests behind it.
constexpr DesktopRoute kDesktopRoutes[] = {
    {"GET", "/api/desktop/status", status_route},
    {"GET", "/api/desktop/catalog", catalog_route_get, true},
    {"GET", "/api/desktop/profile", profile_route, true},
    {"GET", "/api/desktop/profile/skin", texture_route<false>, true},
    {"GET", "/api/desktop/profile/cape", texture_route<true>, true},
    {"GET", "/api/desktop/maps", get_maps_route, true},
    {"POST", "/api/desktop/settings", settings_route},
    {"POST", "/api/desktop/maps", save_maps_route},
    {"POST", "/api/desktop/maps/play", map_play_route},
    {"POST", "/api/desktop/play", play_route},
    {"POST", "/api/desktop/install", install_route},
    {"POST", "/api/desktop/catalog/play", catalog_play_route},
    {"POST", "/api/desktop/catalog/install", catalog_route<CatalogAction::install>},
    {"POST", "/api/desktop/catalog/update", catalog_route<CatalogAction::update>},
    {"POST", "/api/desktop/catalog/reinstall", catalog_route<CatalogAction::reinstall>},
    {"POST", "/api/desktop/catalog/delete", catalog_route<CatalogAction::remove>},
};

}  // namespace

bool desktop_get_waits(std::string_view path) {
  return std::ranges::any_of(kDesktopRoutes, [path](const DesktopRoute& route) {
    return route.method == "GET" && route.path == path && route.waits;
  });
}

ServerResponse route_desktop_request(const std::shared_ptr<AppState>& state, Request& request,
                                     std::string_view path, std::string_view token) {
  for (const DesktopRoute& route : kDesktopRoutes) {
    // Both must match exactly, so a known path with the wrong method ends in the same 404 as an
    // unknown one.
    if (request.method() == route.method && path == route.path) {
      return route.answer(state, request, token);
    }
  }
  return not_found();
}

Result<std::optional<std::string>> desktop_session(AppState& state, std::string_view token) {
  // With a site the local store is not consulted, even when the site's answer is an error; that
  // error becomes the 503 of with_session.
  if (state.site) return cloud::fetch_session_nickname(*state.site, token);
  return state.accounts.with([&](const storage::Database& database) {
    return storage::session_account(database, token, state.activity.clock());
  });
}

}  // namespace server
