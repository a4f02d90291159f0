#pragma once
// One client connection of the embedded HTTP server. Everything here runs on
// the server's network thread, except `read_body`, `respond` and `abandon`,
// which the consumer calls and which hand their work over to that thread.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "server/http/connection_table.hpp"
#include "server/http/http_server.hpp"
#include "server/http/request_head_parser.hpp"

namespace server {

// Parsed requests waiting for the consumer, oldest first.
class RequestQueue {
 public:
  // Drops the request (and so closes its connection) once stopped.
  void push(std::unique_ptr<IncomingRequest> request);
  // Waits for the next request; fails once stopped.
  Result<std::unique_ptr<IncomingRequest>> pop();
  // Ends delivery and drops what is waiting.
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::unique_ptr<IncomingRequest>> waiting_;
  bool stopped_ = false;
};

struct ConnectionContext {
  HttpServerOptions options;
  std::shared_ptr<RequestQueue> queue;
  std::shared_ptr<ConnectionTable> table;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(boost::asio::ip::tcp::socket socket, ConnectionContext context);

  void start();

  // Network thread only, for the connection table. A connection waits for a
  // complete request (its head and any early body) from its start and after
  // each answer, and while it closes.
  bool waiting_for_head() const { return waiting_for_head_; }
  // Smaller for a connection that has gone longer without a complete head:
  // one that never sent any comes before every one that did.
  std::pair<bool, std::uint64_t> head_order() const { return {sent_head_, head_mark_}; }
  void close();

  // Consumer side.
  Status read_body(std::span<char> buffer);
  void respond(std::uint16_t status, const ResponseHeaders& headers, std::string body);
  void abandon();

 private:
  using BodyPromise = std::promise<Status>;
  using BodyDone = std::function<void(Status)>;

  void read_head();
  void on_head(boost::beast::error_code error);
  void start_body_read(std::span<char> buffer, std::shared_ptr<BodyPromise> done);
  // Reads the whole declared body, then hands the request to the consumer
  // with the body or the read's error.
  void read_early_body(std::unique_ptr<IncomingRequest> request);
  void hand_over(std::unique_ptr<IncomingRequest> request);
  // Fills `target` with the next body bytes: those already buffered, then,
  // after the go-ahead a client expecting 100 Continue waits for, the socket's.
  void read_into(std::span<char> target, BodyDone done);
  void read_from_socket(std::span<char> rest, BodyDone done);
  void write_response(std::uint16_t status,
                      const std::vector<std::pair<std::string, std::string>>& headers,
                      std::string body);
  void on_written(boost::beast::error_code error, bool keep_alive);
  // Stops sending, then reads and drops what the client still sends until it
  // closes or stalls, so that unread request bytes do not make the kernel
  // reset the connection before the client has read the answer.
  void close_gracefully();
  void drain();

  ConnectionContext context_;
  boost::beast::tcp_stream stream_;
  boost::asio::steady_timer body_timer_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestHeadParser> parser_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> response_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>>
      serializer_;
  char drain_buffer_[4096];

  // The request being served.
  std::uint64_t body_left_ = 0;
  bool body_length_unknown_ = false;
  bool keep_alive_ = false;
  bool head_request_ = false;
  bool expects_continue_ = false;
  bool broken_ = false;
  bool body_read_pending_ = false;
  bool body_timed_out_ = false;
  unsigned version_ = 11;
  bool waiting_for_head_ = true;
  bool sent_head_ = false;
  std::uint64_t head_mark_ = 0;
  // The body read before the request was handed over, how much of it the
  // consumer has taken, and the read's result.
  std::optional<std::string> early_body_;
  std::size_t early_offset_ = 0;
  Status early_status_;
};

}  // namespace server
