#include "server/routes/request_loop.hpp"

#include "server/routes/reply_headers.hpp"
#include "server/routes/router.hpp"

namespace server {

namespace {

// A route that throws (out of memory, a library fault) costs only its own
// request: the loop answers it and keeps serving.
ServerResponse route_guarded(const std::shared_ptr<AppState>& state, Request& request) {
  try {
    return route_request(state, request);
  } catch (...) {
    return json_error(500, "Внутренняя ошибка лаунчера.");
  }
}

}  // namespace

void serve_requests(const std::shared_ptr<AppState>& state, HttpServer& server) {
  while (auto request = server.receive()) {
    send_reply(**request, route_guarded(state, **request));
  }
}

void server_thread_main(HttpServer server, std::shared_ptr<AppState> state) {
  serve_requests(state, server);
}

}  // namespace server
