#include "server/http/http_server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/steady_timer.hpp>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/sockets.hpp"
#include "server/http/http_connection.hpp"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {
// Pause before accepting again after a failed accept (out of descriptors).
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};
}  // namespace

struct HttpServer::Impl {
  explicit Impl(HttpServerOptions server_options)
      : options(server_options), acceptor(io), retry_timer(io) {}

  ~Impl() {
    queue->stop();
    io.stop();
    if (network_thread.joinable()) network_thread.join();
  }

  // Connections are taken by the platform's accept, which makes them
  // close-on-exec at once, when the listener is ready to read.
  void accept_next() {
    acceptor.async_wait(tcp::acceptor::wait_read, [this](boost::system::error_code error) {
      if (error == asio::error::operation_aborted) return;
      if (error || !take_connection()) {
        retry_timer.expires_after(kAcceptRetryDelay);
        retry_timer.async_wait([this](boost::system::error_code) { accept_next(); });
        return;
      }
      accept_next();
    });
  }

  // False when accepting failed for a reason other than nothing to take.
  bool take_connection() {
    auto accepted = platform::accept_connection(acceptor.native_handle());
    if (!accepted) return platform::is_accept_retry(accepted.error());
    tcp::socket socket(io);
    boost::system::error_code error;
    socket.assign(tcp::v4(), *accepted, error);
    if (error) {
      platform::close_descriptor(*accepted);
      return false;
    }
    // Without room the socket is dropped here, which closes it.
    if (table->make_room()) {
      auto connection = std::make_shared<HttpConnection>(
          std::move(socket), ConnectionContext{options, queue, table});
      table->add(connection);
      connection->start();
    }
    return true;
  }

  Status start_network_thread() {
    try {
      std::call_once(started, [this] {
        network_thread = std::thread([this] {
          while (!io.stopped()) {
            try {
              io.run();
            } catch (...) {
              // A failing handler costs only its own connection; keep serving.
            }
          }
        });
      });
      return {};
    } catch (const std::system_error& error) {
      return std::unexpected(AppError::system(error.code()));
    }
  }

  HttpServerOptions options;
  asio::io_context io{1};
  tcp::acceptor acceptor;
  asio::steady_timer retry_timer;
  std::shared_ptr<RequestQueue> queue = std::make_shared<RequestQueue>();
  std::shared_ptr<ConnectionTable> table =
      std::make_shared<ConnectionTable>(options.max_connections);
  std::once_flag started;
  std::thread network_thread;
};

Result<HttpServer> HttpServer::bind(std::uint16_t port, HttpServerOptions options) {
  auto impl = std::make_unique<Impl>(options);
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  boost::system::error_code error;
  const auto protocol = endpoint.protocol();
  auto socket = platform::open_socket(protocol.family(), protocol.type(), protocol.protocol());
  if (!socket) return std::unexpected(AppError::system(socket.error()));
  impl->acceptor.assign(protocol, *socket, error);
  if (error) platform::close_descriptor(*socket);
  // Waiting is the event loop's; the accept itself must never block.
  if (!error) impl->acceptor.non_blocking(true, error);
  // Lets a restarted launcher take its port back while old connections of
  // the previous run linger; a running listener still keeps it exclusive.
  if (!error) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) impl->acceptor.bind(endpoint, error);
  if (!error) impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) return std::unexpected(AppError::message(error.message()));
  impl->accept_next();
  return HttpServer(std::move(impl));
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpServer::HttpServer(HttpServer&&) noexcept = default;
HttpServer& HttpServer::operator=(HttpServer&&) noexcept = default;
HttpServer::~HttpServer() = default;

std::uint16_t HttpServer::port() const {
  boost::system::error_code error;
  return impl_->acceptor.local_endpoint(error).port();
}

std::string HttpServer::local_address() const { return "127.0.0.1:" + std::to_string(port()); }

Result<std::unique_ptr<IncomingRequest>> HttpServer::receive() {
  if (auto started = impl_->start_network_thread(); !started) {
    return std::unexpected(std::move(started.error()));
  }
  return impl_->queue->pop();
}

HttpServerStopper HttpServer::stopper() const { return HttpServerStopper(impl_->queue); }

void HttpServerStopper::stop() const { queue_->stop(); }

}  // namespace server
