/*
 * Answers the session, login, register and logout requests of local accounts. Routing matches
 * method and path and returns nothing for other requests, which leaves them to the caller. Changes
 * to the accounts run inside accounts.with and through change_and_save, which is given the live
 * database, the accounts file and an edit to make on a copy. The token of an opened session then
 * goes back in the reply's cookie.
 */
#include "server/account_routes.hpp"

#include "platform/system.hpp"
#include "server/play_services.hpp"
#include "server/request_body.hpp"
#include "server/session_cookie.hpp"

namespace server {

namespace {

std::filesystem::path accounts_file(const AppState& state) {
  return state.data_dir / "accounts.json";
}

ServerResponse nickname_reply(const std::optional<std::string>& nickname) {
  storage::JsonValue value = storage::JsonValue::object();
  // A missing nickname is sent as an explicit null, so the key is present either way.
  value["nickname"] = nickname ? storage::JsonValue(*nickname) : storage::JsonValue(nullptr);
  return json_ok(value);
}

ServerResponse with_cookie(ServerResponse response, std::string_view token, bool keep) {
  response.set_cookie = session_cookie(token, keep);
  return response;
}

ServerResponse local_session(AppState& state, std::string_view token) {
  return nickname_reply(state.accounts.with([&](const storage::Database& database) {
    return storage::session_account(database, token, state.activity.clock());
  }));
}

ServerResponse local_sign_in(const std::shared_ptr<AppState>& state, Request& request,
                             bool register_account) {
  auto opened = local_login_or_register(*state, request, register_account);
  if (!opened) return json_error(400, opened.error().whole());
  if (register_account) {
    const bool archive_present = state->settings.with([](const settings::Settings& settings) {
      return platform::is_regular_file_not_link(settings.archive);
    });
    // The result is dropped on purpose: the account is already registered, and a build that does
    // not start must not turn the reply into an error.
    if (archive_present) (void)start_build_job(state, /*automatic=*/true);
  }
  return with_cookie(nickname_reply(opened->nickname), opened->token, /*keep=*/true);
}

ServerResponse local_sign_out(AppState& state, std::string_view token) {
  auto saved = state.accounts.with([&](storage::Database& live) {
    return storage::change_and_save(live, accounts_file(state),
                                    [&](storage::Database& copy) -> Status {
                                      storage::end_session(copy, token);
                                      return {};
                                    });
  });
  // Returning here comes before the cookie is replaced by an empty one, so a failed save does not
  // take the token from the browser while its session may still stand.
  if (!saved) return json_error(500, saved.error().whole());
  return with_cookie(json_ok(storage::JsonValue::object()), "", /*keep=*/false);
}

std::optional<ServerResponse> route_local_account(const std::shared_ptr<AppState>& state,
                                                  Request& request, std::string_view path,
                                                  std::string_view token) {
  // Method and path must both match: GET /api/login and POST /api/session each fall through to
  // nothing.
  if (request.method() == "GET" && path == "/api/session") return local_session(*state, token);
  if (request.method() != "POST") return std::nullopt;
  if (path == "/api/login") return local_sign_in(state, request, /*register_account=*/false);
  if (path == "/api/register") return local_sign_in(state, request, /*register_account=*/true);
  if (path == "/api/logout") return local_sign_out(*state, token);
  return std::nullopt;
}

}  // namespace

std::optional<ServerResponse> route_account_request(const std::shared_ptr<AppState>& state,
                                                    Request& request, std::string_view path,
                                                    std::string_view token) {
  return route_local_account(state, request, path, token);
}

Result<storage::OpenedSession> local_login_or_register(AppState& state, Request& request,
                                                       bool register_account) {
  // The body is read before accounts.with is entered, so an unreadable one is refused without
  // touching the accounts.
  auto credentials = read_json_request<storage::Credentials>(request);
  if (!credentials) return std::unexpected(std::move(credentials.error()));
  const auto action =
      register_account ? storage::AccountAction::registration : storage::AccountAction::sign_in;
  return state.accounts.with([&](storage::Database& live) {
    return storage::change_and_save(live, accounts_file(state), [&](storage::Database& copy) {
      // The credentials are moved out here, so this edit is good for a single run. The new
      // session's token reaches the caller through the returned OpenedSession; setting the cookie
      // is left to that caller.
      return storage::register_or_login(copy, std::move(*credentials), action,
                                        state.activity.clock());
    });
  });
}

}  // namespace server
