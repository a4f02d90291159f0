#pragma once
// The launcher's one HTTP client, over libcurl. A client has one overall time
// limit per call (connecting to the last byte of the body), never follows a
// redirect, hands every status back as a reply and verifies TLS fully against
// the system's certificate store, loaded once per process. Copies of a client
// share its pool of idle connections, so calls made one after another reuse a
// kept-alive connection.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace cloud {

// Seams for tests only; the shipped launcher leaves both empty. Tests keep
// the real host names in every URL and redirect the connection, so the
// certificate and host-name checks stay in force.
struct HttpAgentConfig {
  // A PEM file of CA certificates trusted in addition to the system store.
  std::filesystem::path extra_ca_file;
  // Connection redirects in curl's form "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT".
  std::vector<std::string> connect_to;
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// The first header of that name (ASCII case ignored), if any.
const std::string* find_header(const std::vector<HttpHeader>& headers, std::string_view name);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;  // sent in this order
  std::optional<std::string> body;

  static HttpRequest get(std::string url);
  // A POST whose body is the compact JSON text of `body`, sent as
  // "application/json; charset=utf-8". Text that is not UTF-8 is refused.
  static Result<HttpRequest> post_json(std::string url, const storage::JsonValue& body);
};

// The status line and headers of a reply.
struct HttpHead {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;  // as received; repeated names stay separate

  const std::string* first_header(std::string_view name) const {
    return find_header(headers, name);
  }
};

// A call that got a reply: its head, and its body or the failure that ended
// reading it (a cut connection, the time limit, the body limit).
struct HttpReply {
  HttpHead head;
  Result<std::string> body;
};

// Receives a streamed reply. Either function may refuse with an error, which
// stops the transfer and becomes the call's body result.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // Called once, with the final head, before any byte of the body.
  virtual Status on_head(const HttpHead& head) = 0;
  virtual Status on_data(std::string_view bytes) = 0;
};

struct HttpStreamed {
  HttpHead head;
  Status body;
};

class HttpClient {
 public:
  // A call that fails before a reply arrived (no connection, TLS, the time
  // limit) is the outer error; failures after the head are in the body.
  Result<HttpReply> fetch(const HttpRequest& request, std::size_t body_limit) const;
  Result<HttpStreamed> stream(const HttpRequest& request, BodySink& sink) const;

  std::uint64_t timeout_seconds() const;

  struct Pool;  // idle transfer handles with their kept-alive connections

 private:
  friend HttpClient http_agent_with_timeout(std::uint64_t, const HttpAgentConfig&);
  explicit HttpClient(std::shared_ptr<Pool> pool) : pool_(std::move(pool)) {}
  std::shared_ptr<Pool> pool_;
};

// The one way HTTP clients are made: a new client with its own connection
// pool and `seconds` as the limit of each call (0 means none).
HttpClient http_agent_with_timeout(std::uint64_t seconds, const HttpAgentConfig& config = {});

}  // namespace cloud
