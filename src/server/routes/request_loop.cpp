/*
 * Receives requests and spreads them over three lanes, each ending in the same closure that routes
 * the request and sends the reply. lane_of chooses the lane; the loop runs local requests itself
 * and posts the others to a WorkLane.
 */
#include "server/routes/request_loop.hpp"

#include "server/routes/account_routes.hpp"
#include "server/routes/desktop_routes.hpp"
#include "server/routes/reply_headers.hpp"
#include "server/routes/router.hpp"
#include "server/routes/work_lane.hpp"

namespace server {

namespace {

// A route that throws (out of memory, a library fault) costs only its own
// request: the loop answers it and keeps serving.
ServerResponse route_guarded(const std::shared_ptr<AppState>& state, Request& request) {
  // Without the catch an exception would leave the closure and unwind the receive loop or a
  // worker.
  try {
    return route_request(state, request);
  } catch (...) {
    return json_error(500, "Внутренняя ошибка лаунчера.");
  }
}

}  // namespace

RequestLane lane_of(const AppState& state, const Request& request) {
  if (request.method() == "POST") return RequestLane::ordered;
  if (request.method() != "GET") return RequestLane::local;
  const std::string_view path = request.path();
  // The session query waits only with a site; without one it is answered locally on the loop.
  if (desktop_get_waits(path) || (state.site && path == kSessionPath)) {
    return RequestLane::waiting;
  }
  return RequestLane::local;
}

void serve_requests(const std::shared_ptr<AppState>& state, HttpServer& server,
                    const RequestLanesConfig& config) {
  // One worker is what keeps POSTs in order and apart from each other; more would let two change
  // state at once.
  WorkLane ordered(1);
  WorkLane waiting(config.waiting_workers);
  while (auto received = server.receive()) {
    // The lane must be chosen before the request is moved into the closure below, which also holds
    // its own share of the state.
    const RequestLane chosen = lane_of(*state, **received);
    auto answer = [state, request = std::move(*received)] {
      send_reply(*request, route_guarded(state, *request));
    };
    WorkLane* lane = nullptr;
    switch (chosen) {
      case RequestLane::local:
        break;
      case RequestLane::waiting:
        lane = &waiting;
        break;
      case RequestLane::ordered:
        lane = &ordered;
        break;
    }
    // Without the lane's threads the loop answers the request itself.
    if (lane != nullptr && lane->running()) {
      lane->post(std::move(answer));
    } else {
      answer();
    }
  }
}

void server_thread_main(HttpServer server, std::shared_ptr<AppState> state) {
  serve_requests(state, server);
}

}  // namespace server
