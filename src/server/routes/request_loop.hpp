#pragma once
// The server thread: it receives one request after another and has each
// routed and answered with the service's fixed headers. The requests that
// only read local state in memory (the status poll, the page files) it
// answers itself, at once; those that may wait, on the site or on the
// player's map folder, go to a few workers of their own, in no particular
// order; every POST, which may change local state, goes in the order
// received to one worker that answers them strictly one at a time. Neither
// a stalled site, a large or stalled folder nor a stalled client holds up
// the status poll.

#include <cstddef>
#include <memory>

#include "server/http/http_server.hpp"
#include "server/state/app_state.hpp"

namespace server {

enum class RequestLane { local, waiting, ordered };

// The lane of a request, from its method and path alone.
RequestLane lane_of(const AppState& state, const Request& request);

struct RequestLanesConfig {
  // Requests that may wait answered at once; more wait their turn.
  std::size_t waiting_workers = 4;
};

// Serves until the server can no longer deliver a request; the requests
// still waiting in a lane are then dropped, those that run are finished.
void serve_requests(const std::shared_ptr<AppState>& state, HttpServer& server,
                    const RequestLanesConfig& config = {});

// The body of the server thread.
void server_thread_main(HttpServer server, std::shared_ptr<AppState> state);

}  // namespace server
