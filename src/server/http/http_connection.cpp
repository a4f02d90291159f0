/*
 * Serves one client connection as a chain of asynchronous steps: read a head, read a small body
 * early, queue the request, write the answer, then start over or close. The consumer pops requests
 * from the queue on its own thread, and its calls are posted back to the stream's executor, so
 * connection state is touched in one place. Each pending handler holds a shared pointer to the
 * connection, which keeps it alive until the last step ends. A request dropped without an answer
 * closes its connection.
 */
#include "server/http/http_connection.hpp"

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <limits>
#include <utility>

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr const char* kShortBodyText = "Тело запроса короче, чем требуется.";

std::unexpected<AppError> read_error(const beast::error_code& error) {
  return std::unexpected(AppError::message(error.message()));
}

}  // namespace

void RequestQueue::push(std::unique_ptr<IncomingRequest> request) {
  {
    std::lock_guard lock(mutex_);
    if (!stopped_) {
      waiting_.push_back(std::move(request));
      ready_.notify_one();
      return;
    }
  }
  // `request` is dropped here, outside the lock; that closes its connection.
}

// Blocks the consumer until a request arrives or the queue stops. The stop flag is checked first,
// so a stopped queue fails rather than delivering.
Result<std::unique_ptr<IncomingRequest>> RequestQueue::pop() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return stopped_ || !waiting_.empty(); });
  if (stopped_) return fail("Локальный сервер остановлен.");
  auto request = std::move(waiting_.front());
  waiting_.pop_front();
  return request;
}

void RequestQueue::stop() {
  // Declared outside the locked block so that the dropped requests are destroyed after the mutex
  // is released; their destructors call into their connections.
  std::deque<std::unique_ptr<IncomingRequest>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(waiting_);
  }
  ready_.notify_all();
}

// The mark is taken through context_, not the parameter, which has already been moved from. It
// gives a fresh connection its age before it has sent anything.
HttpConnection::HttpConnection(asio::ip::tcp::socket socket, ConnectionContext context)
    : context_(std::move(context)),
      stream_(std::move(socket)),
      body_timer_(stream_.get_executor()),
      head_mark_(context_.table->next_mark()) {}

void HttpConnection::start() { read_head(); }

void HttpConnection::close() { stream_.close(); }

// Resets what belongs to the previous request. The read buffer is deliberately left alone, since
// it may already hold the start of the next request.
void HttpConnection::read_head() {
  body_left_ = 0;
  body_length_unknown_ = false;
  early_body_.reset();
  early_offset_ = 0;
  early_status_ = {};
  // A parser handles a single message, so each request gets a new one.
  parser_.emplace();
  // The body is never parsed here; its length is judged by the consumer. (A
  // limit of none would refuse every length in this Boost version.)
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  parser_->header_limit(context_.options.max_head_bytes);
  waiting_for_head_ = true;
  stream_.expires_after(context_.options.head_timeout);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->on_head(error); });
}

void HttpConnection::on_head(beast::error_code error) {
  if (error) {
    // A client that leaves, stalls or sends no valid HTTP gets no answer.
    stream_.close();
    return;
  }
  auto& head = *parser_;
  std::optional<std::uint64_t> declared;
  if (auto length = head.content_length()) declared = *length;
  // Without a declared length this is 0, so a later read of one byte or more fails at once instead
  // of waiting on the socket.
  body_left_ = declared.value_or(0);
  body_length_unknown_ = head.chunked();
  keep_alive_ = head.keep_alive();
  // The method, target and headers are moved into the request below, so whatever depends on them
  // has to be worked out before that.
  head_request_ = head.method == "HEAD";
  expects_continue_ = false;
  for (const auto& header : head.headers) {
    if (beast::iequals(header.name, "Expect")) {
      expects_continue_ = beast::iequals(header.value, "100-continue");
      break;
    }
  }
  version_ = static_cast<unsigned>(head.version);
  auto request = std::make_unique<IncomingRequest>(shared_from_this(), std::move(head.method),
                                                   std::move(head.target),
                                                   std::move(head.headers), declared);
  // Only a known length from 1 to max_early_body is read ahead. A larger body stays on the socket
  // until the consumer asks for it, and an empty one needs no read.
  if (declared && *declared > 0 && *declared <= context_.options.max_early_body &&
      !body_length_unknown_) {
    read_early_body(std::move(request));
    return;
  }
  hand_over(std::move(request));
}

// Until its request is handed over (its early body read too), a connection
// keeps counting as one without a complete request: a peer stalling in a
// small body can then not hold a place that the page's polls need.
void HttpConnection::hand_over(std::unique_ptr<IncomingRequest> request) {
  // From here make_room no longer considers this connection for replacement. The new mark counts
  // its age from this request instead of from when it was opened.
  waiting_for_head_ = false;
  sent_head_ = true;
  head_mark_ = context_.table->next_mark();
  context_.queue->push(std::move(request));
}

// Blocks the calling thread until the network thread has filled the buffer or failed, so it must
// not be called on the network thread, which would wait for itself.
Status HttpConnection::read_body(std::span<char> buffer) {
  auto done = std::make_shared<BodyPromise>();
  auto result = done->get_future();
  asio::post(stream_.get_executor(),
             [self = shared_from_this(), buffer, done] { self->start_body_read(buffer, done); });
  try {
    return result.get();
  } catch (const std::future_error&) {
    return fail("Локальный сервер остановлен.");
  }
}

// `buffer` belongs to the consumer, which waits for `done` before it goes on.
void HttpConnection::start_body_read(std::span<char> buffer, std::shared_ptr<BodyPromise> done) {
  // Without an early body the bytes come from the connection. Otherwise the whole body was already
  // read, and this call only copies the next part of it.
  if (!early_body_) {
    read_into(buffer, [done](Status read) { done->set_value(std::move(read)); });
    return;
  }
  // A failed early read is reported here, on each attempt to read the body, because the request
  // was queued regardless of the outcome.
  if (!early_status_) {
    done->set_value(early_status_);
    return;
  }
  // With a 10-byte body and 6 bytes taken, asking for 5 fails because only 4 remain; nothing is
  // copied and the offset stays put.
  if (buffer.size() > early_body_->size() - early_offset_) {
    done->set_value(fail(kShortBodyText));
    return;
  }
  std::copy_n(early_body_->data() + early_offset_, buffer.size(), buffer.data());
  early_offset_ += buffer.size();
  done->set_value({});
}

void HttpConnection::read_early_body(std::unique_ptr<IncomingRequest> request) {
  early_body_.emplace(body_left_, '\0');
  // BodyDone is a std::function, which needs a copyable callable, so the move-only request travels
  // inside a shared pointer.
  auto pending = std::make_shared<std::unique_ptr<IncomingRequest>>(std::move(request));
  read_into(std::span<char>(early_body_->data(), early_body_->size()),
            [self = shared_from_this(), pending](Status read) {
              // The request is handed over even when the read failed, so that the consumer can
              // still answer it.
              self->early_status_ = std::move(read);
              self->hand_over(std::move(*pending));
            });
}

void HttpConnection::read_into(std::span<char> target, BodyDone done) {
  if (broken_ || target.size() > body_left_) {
    done(fail(kShortBodyText));
    return;
  }
  // Bytes that arrived with the head are used first, but never more than the target asks for,
  // since what follows may belong to the next request. For a 10-byte target with 4 bytes buffered,
  // body_left_ drops from 10 to 6 here and the socket supplies the rest.
  const std::size_t buffered = std::min(target.size(), buffer_.size());
  asio::buffer_copy(asio::buffer(target.data(), buffered), buffer_.data());
  buffer_.consume(buffered);
  body_left_ -= buffered;
  const auto rest = target.subspan(buffered);
  if (rest.empty()) {
    done({});
    return;
  }
  if (!expects_continue_) {
    read_from_socket(rest, std::move(done));
    return;
  }
  // The client waits for this go-ahead before it sends the body.
  expects_continue_ = false;
  stream_.expires_after(context_.options.io_timeout);
  asio::async_write(stream_, asio::buffer(kContinue),
                    [self = shared_from_this(), rest, done = std::move(done)](
                        beast::error_code error, std::size_t) mutable {
                      if (error) {
                        self->broken_ = true;
                        done(read_error(error));
                        return;
                      }
                      self->read_from_socket(rest, std::move(done));
                    });
}

// The timeout cancels the read instead of closing the socket, so that the
// client still gets the answer to its stalled request.
void HttpConnection::read_from_socket(std::span<char> rest, BodyDone done) {
  // The stream's own deadline would close the socket, so it is switched off and body_timer_
  // watches the read instead.
  stream_.expires_never();
  body_read_pending_ = true;
  body_timed_out_ = false;
  body_timer_.expires_after(context_.options.io_timeout);
  body_timer_.async_wait([self = shared_from_this()](beast::error_code error) {
    // A cancelled timer arrives with an error. The pending flag covers a timer that had already
    // expired when the read finished, which cancelling can no longer stop.
    if (error || !self->body_read_pending_) return;
    self->body_timed_out_ = true;
    beast::error_code ignored;
    self->stream_.socket().cancel(ignored);
  });
  asio::async_read(stream_, asio::buffer(rest.data(), rest.size()),
                   [self = shared_from_this(), done = std::move(done)](beast::error_code error,
                                                                       std::size_t read) {
                     self->body_read_pending_ = false;
                     self->body_timer_.cancel();
                     // Counts the bytes that did arrive even when the read failed partway.
                     self->body_left_ -= read;
                     if (error) {
                       self->broken_ = true;
                       // Cancelling makes the read end as aborted, so the flag is what lets the
                       // consumer see a timeout instead.
                       done(read_error(self->body_timed_out_
                                           ? beast::error_code(beast::error::timeout)
                                           : error));
                       return;
                     }
                     done({});
                   });
}

void HttpConnection::respond(std::uint16_t status, const ResponseHeaders& headers,
                             std::string body) {
  // The headers are copied into owned strings because the posted work may run after the caller's
  // own are gone.
  std::vector<std::pair<std::string, std::string>> owned(headers.begin(), headers.end());
  asio::post(stream_.get_executor(), [self = shared_from_this(), status, owned = std::move(owned),
                                      body = std::move(body)]() mutable {
    self->write_response(status, owned, std::move(body));
  });
}

void HttpConnection::abandon() {
  asio::post(stream_.get_executor(), [self = shared_from_this()] { self->stream_.close(); });
}

void HttpConnection::write_response(std::uint16_t status,
                                    const std::vector<std::pair<std::string, std::string>>& headers,
                                    std::string body) {
  // The next request on this connection starts where this body ends, so the
  // connection is kept only when the body was read to its end.
  const bool keep_alive = keep_alive_ && !broken_ && !body_length_unknown_ && body_left_ == 0;
  // The response and its serializer are members because the asynchronous write uses them after
  // this method returns.
  response_.emplace();
  response_->version(version_);
  response_->result(status);
  for (const auto& [name, value] : headers) response_->insert(name, value);
  response_->content_length(body.size());
  response_->keep_alive(keep_alive);
  response_->body() = std::move(body);
  serializer_.emplace(*response_);
  stream_.expires_after(context_.options.io_timeout);
  auto written = [self = shared_from_this(), keep_alive](beast::error_code error, std::size_t) {
    self->on_written(error, keep_alive);
  };
  // A HEAD answer carries the Content-Length of the body but sends only the header.
  if (head_request_) {
    http::async_write_header(stream_, *serializer_, std::move(written));
  } else {
    http::async_write(stream_, *serializer_, std::move(written));
  }
}

void HttpConnection::on_written(beast::error_code error, bool keep_alive) {
  // The serializer refers to the response, so it goes first.
  serializer_.reset();
  response_.reset();
  if (error) {
    stream_.close();
    return;
  }
  if (keep_alive) {
    read_head();
  } else {
    close_gracefully();
  }
}

void HttpConnection::close_gracefully() {
  // Nothing more is served here: the connection gives its place away first.
  waiting_for_head_ = true;
  sent_head_ = false;
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  // This deadline is set once and drain doesn't renew it, so a client that keeps sending is still
  // cut off after io_timeout.
  stream_.expires_after(context_.options.io_timeout);
  drain();
}

// Reads into the same buffer over and over and ignores the contents. It ends only with an error,
// which includes the client closing its side and the deadline passing.
void HttpConnection::drain() {
  stream_.async_read_some(asio::buffer(drain_buffer_),
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error) {
                              self->stream_.close();
                              return;
                            }
                            self->drain();
                          });
}

IncomingRequest::IncomingRequest(std::shared_ptr<HttpConnection> connection, std::string method,
                                 std::string target, std::vector<RequestHeader> headers,
                                 std::optional<std::uint64_t> declared_length)
    : connection_(std::move(connection)),
      method_(std::move(method)),
      target_(std::move(target)),
      headers_(std::move(headers)),
      declared_length_(declared_length) {}

// Closes the connection of a request that was never answered, for instance one dropped by a
// stopped queue, so the client isn't left waiting.
IncomingRequest::~IncomingRequest() {
  if (!answered_) connection_->abandon();
}

Status IncomingRequest::read_body(std::span<char> buffer) { return connection_->read_body(buffer); }

void IncomingRequest::respond(std::uint16_t status, const ResponseHeaders& headers,
                              std::string body) {
  // Only the first answer counts; a second would replace the response while it may still be being
  // written.
  if (answered_) return;
  answered_ = true;
  connection_->respond(status, headers, std::move(body));
}

}  // namespace server
