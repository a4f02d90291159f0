#pragma once
// The server thread: one request after another, each routed and answered
// with the service's fixed headers.

#include <memory>

#include "server/http/http_server.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Serves until the server can no longer deliver a request.
void serve_requests(const std::shared_ptr<AppState>& state, HttpServer& server);

// The body of the server thread.
void server_thread_main(HttpServer server, std::shared_ptr<AppState> state);

}  // namespace server
