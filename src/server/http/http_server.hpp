#pragma once
// The embedded HTTP server of the local service. It listens on 127.0.0.1 only,
// accepts and parses requests on a thread of its own, and hands them, in the
// order they arrived, to a consumer. A small declared body is read before its
// request is handed over, so that a client slow to send it holds up no one; a
// larger one is read only when the consumer asks for it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app_error.hpp"
#include "server/http/request.hpp"

namespace server {

struct HttpServerOptions {
  // Longest wait for a complete request head, from the connection's start or
  // the end of its last answer; a connection that sends none in time is
  // closed, so half-sent heads cannot hold places in the table.
  std::chrono::milliseconds head_timeout{2000};
  // Longest wait for one read of a body and for one write, so that a stalled
  // client cannot hold a connection for long.
  std::chrono::milliseconds io_timeout{5000};
  // A declared body up to this size is read before the request is handed
  // over (the local service reads no larger body).
  std::uint64_t max_early_body = 16384;
  // Connections held open at once. When all are held, a new connection takes
  // the place of the one that has gone longest without sending a complete
  // request head; when every one is being served, the new one is closed.
  std::size_t max_connections = 256;
  // Longest request head (request line and headers) accepted.
  std::uint32_t max_head_bytes = 32 * 1024;
};

// Reply headers, sent in this order.
using ResponseHeaders = std::vector<std::pair<std::string_view, std::string_view>>;

class HttpConnection;
class RequestQueue;

// One received request. Its head is complete; its body is still on the wire
// and is read only through `read_body`.
class IncomingRequest final : public Request {
 public:
  IncomingRequest(std::shared_ptr<HttpConnection> connection, std::string method,
                  std::string target, std::vector<RequestHeader> headers,
                  std::optional<std::uint64_t> declared_length);
  ~IncomingRequest() override;
  IncomingRequest(const IncomingRequest&) = delete;
  IncomingRequest& operator=(const IncomingRequest&) = delete;

  std::string_view method() const override { return method_; }
  std::string_view target() const override { return target_; }
  std::span<const RequestHeader> headers() const override { return headers_; }
  std::optional<std::uint64_t> body_length() const override { return declared_length_; }
  // More than the declared length remaining is refused. A client that goes
  // away or stalls past the timeout fails the read with that error's text;
  // the connection then stays open for the answer.
  Status read_body(std::span<char> buffer) override;

  // Sends the answer with exactly these headers in this order (the server adds
  // only the body length and, when it closes the connection, "Connection").
  // A client that has gone away is not an error: there is no one to tell.
  void respond(std::uint16_t status, const ResponseHeaders& headers, std::string body);

 private:
  std::shared_ptr<HttpConnection> connection_;
  std::string method_;
  std::string target_;
  std::vector<RequestHeader> headers_;
  std::optional<std::uint64_t> declared_length_;
  bool answered_ = false;
};

// Lets another thread end the server's delivery (tests stop a serving loop so).
class HttpServerStopper {
 public:
  void stop() const;

 private:
  friend class HttpServer;
  explicit HttpServerStopper(std::shared_ptr<RequestQueue> queue) : queue_(std::move(queue)) {}
  std::shared_ptr<RequestQueue> queue_;
};

class HttpServer {
 public:
  // Binds 127.0.0.1:`port` (0 picks a free port) and listens. Clients may
  // connect at once; nothing is read before the first `receive`.
  static Result<HttpServer> bind(std::uint16_t port, HttpServerOptions options = {});

  HttpServer(HttpServer&&) noexcept;
  HttpServer& operator=(HttpServer&&) noexcept;
  ~HttpServer();

  // "127.0.0.1:" and the bound port.
  std::string local_address() const;
  std::uint16_t port() const;

  // Waits for the next request. Fails only when the server can no longer
  // deliver (it was stopped).
  Result<std::unique_ptr<IncomingRequest>> receive();

  HttpServerStopper stopper() const;

 private:
  struct Impl;
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
