#pragma once
// The single entry of every request of the local service: the Host, Origin
// and desktop token checks, the session cookie, then the pages and assets,
// the account routes and the desktop routes.

#include <memory>

#include "server/http/request.hpp"
#include "server/routes/response.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Never fails: every outcome is a reply.
ServerResponse route_request(const std::shared_ptr<AppState>& state, Request& request);

// 404 "Страница не найдена.".
ServerResponse not_found();

}  // namespace server
