/*
 * Answers the account requests, either by passing them to the site or from the local account
 * store. route_account_request picks one of the two by whether the state has a site, and the
 * chosen router returns no value for a method or path it does not handle. Local changes are made
 * on a copy of the database through change_and_save, and the session token travels in a cookie
 * that the replies set or clear. A successful sign-in or registration may also start the build's
 * install.
 */
#include "server/routes/account_routes.hpp"

#include <algorithm>
#include <array>

#include "cloud/site_calls.hpp"
#include "server/jobs/sign_in_install.hpp"
#include "server/routes/request_body.hpp"
#include "server/routes/session_cookie.hpp"
#include "server/routes/site_replies.hpp"

namespace server {

namespace {

// Matched in full and only for POST; the session query is a GET and is handled apart.
constexpr std::array<std::string_view, 6> kSitePassThroughPaths = {
    "/api/login",           "/api/logout",          "/api/register",
    "/api/register/verify", "/api/password/forgot", "/api/password/reset",
};

std::filesystem::path accounts_file(const AppState& state) {
  return state.data_dir / storage::kAccountsFileName;
}

// Without an account the field is still present, as null, so the page can tell "nobody signed in"
// from an error.
ServerResponse nickname_reply(const std::optional<std::string>& nickname) {
  storage::JsonValue value = storage::JsonValue::object();
  value["nickname"] = nickname ? storage::JsonValue(*nickname) : storage::JsonValue(nullptr);
  return json_ok(value);
}

ServerResponse with_cookie(ServerResponse response, std::string_view token, bool keep) {
  response.set_cookie = session_cookie(token, keep);
  return response;
}

// The order matters: the key is looked up only in an object, and its value read only once the key
// is known to exist.
bool names_a_nickname(const storage::JsonValue& body) {
  return body.is_object() && body.contains("nickname") && body["nickname"].is_string();
}

ServerResponse pass_through(const std::shared_ptr<AppState>& state, Request& request,
                            std::string_view path, std::string_view token) {
  auto body = read_json_request<storage::JsonValue>(request);
  // An unreadable body is the caller's error, 400, and is not sent on; a failed call to the site
  // below gives 503.
  if (!body) return json_error(400, body.error().whole());
  auto reply = cloud::site_request(*state->site, path, token_for_site(token), *body);
  if (!reply) return json_error(503, reply.error().whole());
  // A 200 alone is not enough: the reply must also name the player. /api/register is left out, as
  // with a site the registration counts only once /api/register/verify confirms it.
  if (reply->status == 200 && (path == "/api/login" || path == "/api/register/verify") &&
      names_a_nickname(reply->body)) {
    install_build_after_sign_in(state, SignIn::site);
  }
  ServerResponse response = site_json_reply(*reply);
  // A site status that is not passed on carries no session change either.
  if (reply->session && response.status == reply->status) {
    // An empty session from the site goes into the cookie with `keep` false, the same form
    // local_sign_out uses to end a session; a filled one is kept.
    response = with_cookie(std::move(response), *reply->session, !reply->session->empty());
  }
  return response;
}

ServerResponse site_session(const AppState& state, std::string_view token) {
  auto nickname = cloud::fetch_session_nickname(*state.site, token);
  if (!nickname) return json_error(503, nickname.error().whole());
  return nickname_reply(*nickname);
}

ServerResponse local_session(AppState& state, std::string_view token) {
  // The account is looked up by token against the activity's clock, the same clock that
  // register_or_login receives when it opens a session.
  return nickname_reply(state.accounts.with([&](const storage::Database& database) {
    return storage::session_account(database, token, state.activity.clock());
  }));
}

ServerResponse local_sign_in(const std::shared_ptr<AppState>& state, Request& request,
                             bool register_account) {
  auto opened = local_login_or_register(*state, request, register_account);
  if (!opened) return json_error(400, opened.error().whole());
  // Comes after the account was stored, so a refused registration starts no install. A plain local
  // sign-in starts none either.
  if (register_account) install_build_after_sign_in(state, SignIn::local_registration);
  return with_cookie(nickname_reply(opened->nickname), opened->token, /*keep=*/true);
}

ServerResponse local_sign_out(AppState& state, std::string_view token) {
  auto saved = state.accounts.with([&](storage::Database& live) {
    return storage::change_and_save(live, accounts_file(state),
                                    [&](storage::Database& copy) -> Status {
                                      // This step reports success whatever the token was, so an
                                      // error in `saved` comes from change_and_save itself.
                                      storage::end_session(copy, token);
                                      return {};
                                    });
  });
  // When saving fails the reply leaves the cookie alone, and the browser keeps its token.
  if (!saved) return json_error(500, saved.error().whole());
  return with_cookie(json_ok(storage::JsonValue::object()), "", /*keep=*/false);
}

std::optional<ServerResponse> route_site_account(const std::shared_ptr<AppState>& state,
                                                 Request& request, std::string_view path,
                                                 std::string_view token) {
  if (request.method() == "POST" &&
      std::ranges::find(kSitePassThroughPaths, path) != kSitePassThroughPaths.end()) {
    return pass_through(state, request, path, token);
  }
  if (request.method() == "GET" && path == kSessionPath) return site_session(*state, token);
  return std::nullopt;
}

std::optional<ServerResponse> route_local_account(const std::shared_ptr<AppState>& state,
                                                  Request& request, std::string_view path,
                                                  std::string_view token) {
  if (request.method() == "GET" && path == kSessionPath) return local_session(*state, token);
  // The session query was the only GET, so the paths below need no check of the method.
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
  // The two sets of accounts do not mix: with a site the local store is not asked, even when the
  // site cannot be reached. Without one, paths such as /api/register/verify find no handler.
  if (state->site) return route_site_account(state, request, path, token);
  return route_local_account(state, request, path, token);
}

Result<storage::OpenedSession> local_login_or_register(AppState& state, Request& request,
                                                       bool register_account) {
  // The body is read before the accounts are entered, so a malformed request never touches them.
  auto credentials = read_json_request<storage::Credentials>(request);
  if (!credentials) return std::unexpected(std::move(credentials.error()));
  const auto action =
      register_account ? storage::AccountAction::registration : storage::AccountAction::sign_in;
  return state.accounts.with([&](storage::Database& live) {
    return storage::change_and_save(live, accounts_file(state), [&](storage::Database& copy) {
      // The credentials are moved out here, so this callback must run no more than once; a second
      // run would see them emptied.
      return storage::register_or_login(copy, std::move(*credentials), action,
                                        state.activity.clock());
    });
  });
}

}  // namespace server
