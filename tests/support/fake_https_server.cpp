/*
 * Runs an httplib TLS server on a thread of its own and answers requests from a table of
 * responders keyed by method and path. Each request is copied into the log, its responder is
 * looked up under a mutex and run outside it, and the reply becomes a hang-up, a stall, a file
 * stream, a plain body or a scripted one. Table and log share that mutex, so routes can change
 * while the server runs. Held replies wait on a stop signal, which the destructor must raise
 * before it stops the server and joins the thread.
 */
#include "support/fake_https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <openssl/pem.h>

#include "support/test_ca.hpp"

namespace test_support {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast is needed because std::tolower is undefined for negative values, which a
           // plain char above 127 can have.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Held stalls and pauses end early once the server is stopping.
class StopSignal {
 public:
  void raise() {
    std::lock_guard lock(mutex_);
    // The flag is never lowered, so a wait or pause that begins after this returns at once.
    // Setting it under the mutex keeps a waiter from missing the change between its check and its
    // sleep.
    raised_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return raised_; });
  }
  // False when the server began stopping during the pause.
  bool pause(std::chrono::milliseconds length) {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, false after a full pause, hence the negation.
    return !changed_.wait_for(lock, length, [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// The BIO reads the string's own memory without a copy, so `pem` must outlive it. The caller owns
// the result, which is null when the text does not parse.
X509* load_certificate(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return certificate;
}

EVP_PKEY* load_key(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return key;
}

std::unique_ptr<httplib::SSLServer> new_server(const std::vector<std::string>& names) {
  const ServerIdentity identity = TestCa::shared().issue(names);
  X509* certificate = load_certificate(identity.certificate_pem);
  EVP_PKEY* key = load_key(identity.key_pem);
  if (certificate == nullptr || key == nullptr) throw std::runtime_error("bad test identity");
  // The server's TLS context keeps its own references to both.
  auto server = std::make_unique<httplib::SSLServer>(certificate, key);
  X509_free(certificate);
  EVP_PKEY_free(key);
  // httplib constructs the object even when its TLS context failed, so the failure has to be asked
  // for.
  if (!server->is_valid()) throw std::runtime_error("the fake HTTPS server cannot start");
  return server;
}

// Closes, for both directions, this process's TCP connection from
// 127.0.0.1:`client_port` to its local port `server_port`. The descriptor
// stays open for the library that owns it, whose writes then fail.
void hang_up(std::uint16_t server_port, int client_port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t local_size = sizeof local;
    socklen_t peer_size = sizeof peer;
    // Both ports must match. The listening socket shares the local port but has no peer, and a
    // client socket in this same process has the two ports the other way round.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) == 0 &&
        local.sin_family == AF_INET && ntohs(local.sin_port) == server_port &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) == 0 &&
        ntohs(peer.sin_port) == client_port) {
      ::shutdown(fd, SHUT_RDWR);
    }
  }
}

// Copies everything, because httplib's request ends with the handler while the log lives on.
// Headers come in the order of httplib's container, which need not be the order sent.
RecordedRequest record(const httplib::Request& request) {
  RecordedRequest out;
  out.method = request.method;
  out.path = request.path;
  out.target = request.target;
  for (const auto& [name, value] : request.headers) out.headers.emplace_back(name, value);
  out.body = request.body;
  out.remote_port = request.remote_port;
  return out;
}

// Writes the body as the reply asks, returning false where the connection
// is to close early.
bool write_body(const FakeReply& reply, std::size_t declared, httplib::DataSink& sink,
                StopSignal& stop) {
  // A body of 10 bytes in pieces of 4 goes out as 4, 4 and 2. An empty body gives a step of 0, but
  // then the loop is not entered.
  const std::size_t piece = reply.piece_bytes == 0 ? reply.body.size() : reply.piece_bytes;
  for (std::size_t offset = 0; offset < reply.body.size(); offset += piece) {
    if (reply.piece_bytes != 0 && reply.piece_pause.count() > 0 && !stop.pause(reply.piece_pause)) {
      return false;
    }
    const std::size_t length = std::min(piece, reply.body.size() - offset);
    if (!sink.write(reply.body.data() + offset, length)) return false;
  }
  if (reply.stall == FakeReply::Stall::kInBody) {
    stop.wait();
    return false;
  }
  // A body of 4 bytes declared as 10 gives false here. With true, httplib would call the provider
  // again for the missing bytes, and the body would be sent from its start once more.
  return reply.body.size() >= declared;
}

}  // namespace

// An absent header gives nullopt, while one sent without a value gives an empty string.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

FakeReply FakeReply::json(int status, std::string body) {
  FakeReply reply;
  reply.status = status;
  reply.headers = {{"Content-Type", "application/json"}};
  reply.body = std::move(body);
  return reply;
}

FakeReply FakeReply::bytes(std::string body, std::string content_type) {
  FakeReply reply;
  reply.headers = {{"Content-Type", std::move(content_type)}};
  reply.body = std::move(body);
  return reply;
}

// Stores only the path. The file is opened anew for each request, so it must exist when the
// request comes.
FakeReply FakeReply::file(std::filesystem::path path, std::string content_type) {
  FakeReply reply;
  reply.headers = {{"Content-Type", std::move(content_type)}};
  reply.body_file = std::move(path);
  return reply;
}

FakeReply FakeReply::redirect(int status, std::string location) {
  FakeReply reply;
  reply.status = status;
  reply.headers = {{"Location", std::move(location)}};
  return reply;
}

// What the handlers share. `routes` and `log` are guarded by `mutex`; `port` is written before the
// thread starts and needs no lock.
struct FakeHttpsServer::State {
  std::unique_ptr<httplib::SSLServer> server;
  std::uint16_t port = 0;
  std::thread thread;
  StopSignal stop;
  mutable std::mutex mutex;
  std::map<std::pair<std::string, std::string>, Responder> routes;
  std::vector<RecordedRequest> log;

  void handle(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded = record(request);
    Responder responder;
    {
      std::lock_guard lock(mutex);
      // Logged before the lookup, so requests that end in a 404, a stall or a hang-up count as
      // well.
      log.push_back(recorded);
      auto found = routes.find({request.method, request.path});
      // The responder is copied so that it can run without the lock. It may then call serve() or
      // requests() on this server, which would otherwise deadlock.
      if (found != routes.end()) responder = found->second;
    }
    if (!responder) {
      response.status = 404;
      return;
    }
    send(responder(recorded), recorded, response);
  }

  void send_file(const std::filesystem::path& path, const std::string& content_type,
                 httplib::Response& response);

  void send(FakeReply reply, const RecordedRequest& request, httplib::Response& response) {
    if (reply.hang_up) {
      hang_up(port, request.remote_port);
      // The client does not see this status, as the socket is already shut down.
      response.status = 500;
      return;
    }
    if (reply.stall == FakeReply::Stall::kBeforeHead) {
      stop.wait();
      response.status = 503;
      return;
    }
    response.status = reply.status;
    std::string content_type = "application/octet-stream";
    for (auto& [name, value] : reply.headers) {
      // Content-Type is held back because httplib's content setters write that header themselves.
      // The others are added with emplace, which keeps repeated names.
      if (same_name(name, "Content-Type")) {
        content_type = value;
      } else {
        response.headers.emplace(name, value);
      }
    }
    // A file takes precedence: `body`, `declared_length`, the piece settings and an in-body stall
    // have no effect with it.
    if (reply.body_file) {
      send_file(*reply.body_file, content_type, response);
      return;
    }
    const bool plain = !reply.declared_length && reply.piece_bytes == 0 &&
                       reply.stall == FakeReply::Stall::kNone;
    if (plain) {
      response.set_content(reply.body, content_type.c_str());
      return;
    }
    // With an in-body stall, a body of 5 bytes is declared as 6, so the client keeps waiting for
    // the last one. An explicit length wins over this.
    const std::size_t declared = reply.declared_length.value_or(
        reply.body.size() + (reply.stall == FakeReply::Stall::kInBody ? 1 : 0));
    // The provider runs after this function has returned, so it must share ownership of the reply.
    auto shared = std::make_shared<FakeReply>(std::move(reply));
    response.set_content_provider(
        declared, content_type.c_str(),
        [this, shared, declared](std::size_t, std::size_t, httplib::DataSink& sink) {
          return write_body(*shared, declared, sink, stop);
        });
  }
};

void FakeHttpsServer::State::send_file(const std::filesystem::path& path,
                                       const std::string& content_type,
                                       httplib::Response& response) {
  struct FileBody {
    std::ifstream stream;
    std::vector<char> buffer = std::vector<char>(1 << 20);
  };
  // Held by a shared pointer because the provider is kept in a std::function, which must be
  // copyable, and a stream is not.
  auto body = std::make_shared<FileBody>(FileBody{std::ifstream(path, std::ios::binary)});
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Checked before the head goes out; later, a failure could only cut the reply short.
  if (!body->stream || error) throw std::runtime_error("the fake reply's file cannot be read");
  response.set_content_provider(
      static_cast<std::size_t>(size), content_type.c_str(),
      [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // httplib calls this again with a growing offset until the full size is sent. A file of
        // 2.5 MiB takes three calls: 1, 1 and 0.5 MiB.
        body->stream.seekg(static_cast<std::streamoff>(offset));
        body->stream.read(body->buffer.data(),
                          static_cast<std::streamsize>(std::min(length, body->buffer.size())));
        const auto got = static_cast<std::size_t>(body->stream.gcount());
        // Reading nothing, as when the file has shrunk meanwhile, must give false, or httplib
        // would go on asking for the same offset.
        return got > 0 && sink.write(body->buffer.data(), got);
      });
}

FakeHttpsServer::FakeHttpsServer(std::vector<std::string> names)
    : state_(std::make_shared<State>()) {
  state_->server = new_server(names);
  httplib::SSLServer& server = *state_->server;
  // Stalled replies and kept-alive connections each hold a worker.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // httplib closes a connection after a set number of requests. A low limit would add connections
  // that the client did not choose to open.
  server.set_keep_alive_max_count(100000);
  // Headers and body go out in separate writes; without this, Nagle's rule
  // and the client's delayed acknowledgement hold each reply back ~40 ms.
  server.set_tcp_nodelay(true);
  // Captures a raw pointer: a shared one would form a cycle, as the state owns the server and the
  // server keeps the handler.
  const auto handler = [state = state_.get()](const httplib::Request& request,
                                              httplib::Response& response) {
    state->handle(request, response);
  };
  // httplib also passes HEAD requests to the GET handlers. Their method stays "HEAD", so they need
  // a route of their own.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  // Binding happens before the thread starts, so the port is known and a failure is thrown to the
  // caller.
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("the fake HTTPS server cannot bind");
  port_ = static_cast<std::uint16_t>(port);
  state_->port = port_;
  state_->thread = std::thread([&server] { server.listen_after_bind(); });
  // A stop before the loop runs would be lost, and the loop would never end.
  while (!server.is_running()) std::this_thread::yield();
}

FakeHttpsServer::~FakeHttpsServer() {
  // Must come first. The listening loop waits for its workers before it ends, so one still held in
  // a stall would keep join() from returning.
  state_->stop.raise();
  state_->server->stop();
  state_->thread.join();
}

std::string FakeHttpsServer::connect_to(std::string_view host, std::uint16_t host_port) const {
  return std::string(host) + ":" + std::to_string(host_port) + ":127.0.0.1:" +
         std::to_string(port_);
}

void FakeHttpsServer::serve(std::string method, std::string path, FakeReply reply) {
  serve(std::move(method), std::move(path),
        Responder([reply = std::move(reply)](const RecordedRequest&) { return reply; }));
}

void FakeHttpsServer::serve(std::string method, std::string path, Responder responder) {
  std::lock_guard lock(state_->mutex);
  state_->routes[{std::move(method), std::move(path)}] = std::move(responder);
}

std::vector<RecordedRequest> FakeHttpsServer::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

std::vector<RecordedRequest> FakeHttpsServer::requests_to(std::string_view path) const {
  std::vector<RecordedRequest> out;
  // requests() returns a copy of the log, so moving entries out of it leaves the log whole.
  for (auto& request : requests()) {
    if (request.path == path) out.push_back(std::move(request));
  }
  return out;
}

}  // namespace test_support
