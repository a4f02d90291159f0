#pragma once
// A scripted HTTPS server on 127.0.0.1 for tests, with a certificate from the
// test CA for the host names a test gives. Routes answer with scripted
// replies (status, headers, a body sent whole or streamed from a file, in
// paced pieces, cut short, longer than declared, a stall, or none at all) and
// every request is logged, so a test can check what was sent and that nothing
// was. Clients reach it by keeping the real host in the URL and redirecting
// the connection (`connect_to`).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string target; // as sent, query included
  HeaderList headers;
  std::string body;
  int remote_port = 0;  // the client's port: equal ports mean one reused connection

  // The first header of that name (case ignored).
  std::optional<std::string> header(std::string_view name) const;
};

struct FakeReply {
  enum class Stall {
    kNone,
    kBeforeHead,  // nothing is sent until the server stops
    kInBody,      // the body is sent, then the reply hangs one byte short
  };

  int status = 200;
  HeaderList headers;  // repeated names (Set-Cookie) go out separately, in order
  std::string body;
  // A Content-Length other than the body's size: larger cuts the reply short
  // (the connection closes after the body), smaller sends extra bytes.
  std::optional<std::size_t> declared_length;
  // When set, the body goes out in pieces of this size with a pause before each.
  std::size_t piece_bytes = 0;
  std::chrono::milliseconds piece_pause{0};
  Stall stall = Stall::kNone;
  // When set, the body is this file's content, read from the disk as it goes
  // out: a large reply is neither held in memory nor copied per request.
  std::optional<std::filesystem::path> body_file;
  // The server closes the connection on reading the request, with no reply.
  bool hang_up = false;

  static FakeReply json(int status, std::string body);
  static FakeReply bytes(std::string body, std::string content_type);
  static FakeReply file(std::filesystem::path path, std::string content_type);
  static FakeReply redirect(int status, std::string location);
};

using Responder = std::function<FakeReply(const RecordedRequest&)>;

class FakeHttpsServer {
 public:
  // A server whose certificate names these hosts (DNS names or IPv4 addresses).
  explicit FakeHttpsServer(std::vector<std::string> names = {"localhost", "127.0.0.1"});
  ~FakeHttpsServer();  // releases stalled replies and stops
  FakeHttpsServer(const FakeHttpsServer&) = delete;
  FakeHttpsServer& operator=(const FakeHttpsServer&) = delete;

  std::uint16_t port() const { return port_; }
  // curl's connect-to entry sending `host`:`host_port` to this server.
  std::string connect_to(std::string_view host, std::uint16_t host_port = 443) const;

  // Answers `method` on `path` (query ignored); a later call replaces it.
  // Unserved paths answer 404 with an empty body.
  void serve(std::string method, std::string path, FakeReply reply);
  void serve(std::string method, std::string path, Responder responder);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(std::string_view path) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::uint16_t port_ = 0;
};

}  // namespace test_support
