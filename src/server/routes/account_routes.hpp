#pragma once
// The account routes: sign-in, registration, e-mail confirmation, password
// recovery, sign-out and the session query. With a site they are passed
// through to it; without one they are served from the local account store.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/request.hpp"
#include "server/routes/response.hpp"
#include "server/state/app_state.hpp"
#include "storage/accounts.hpp"

namespace server {

// The session query; with a site, the site answers it.
inline constexpr std::string_view kSessionPath = "/api/session";

// The reply of an account route, or none when `method` and `path` name none.
std::optional<ServerResponse> route_account_request(const std::shared_ptr<AppState>& state,
                                                    Request& request, std::string_view path,
                                                    std::string_view token);

// Reads the credentials (before the account lock is taken), then signs in or
// registers and saves the store; on any failure the store stays as it was.
Result<storage::OpenedSession> local_login_or_register(AppState& state, Request& request,
                                                       bool register_account);

}  // namespace server
