#pragma once
// A deliberately plain HTTP/1.1 client over a TCP socket to 127.0.0.1, for
// tests that must send what a browser never would: forged or repeated
// headers, chunked or truncated bodies, a request that stops half-way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using RawHeaders = std::vector<std::pair<std::string, std::string>>;

struct RawResponse {
  int status = 0;
  RawHeaders headers;  // in the order received
  std::string body;

  // First header of that name, ASCII case ignored.
  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;
};

// "METHOD target HTTP/1.1", the headers as given, an empty line, the body.
std::string request_text(std::string_view method, std::string_view target,
                         const RawHeaders& headers, std::string_view body = {});

class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void send(std::string_view bytes);
  // Closes the sending side; the server sees the end of the stream.
  void finish_sending();
  // Reads one response whose body length is given by Content-Length. Nothing
  // when the server closes the connection first; fails the test when the
  // reply is malformed or does not come within half a minute.
  std::optional<RawResponse> read_response(bool head_request = false);
  // Reads exactly `count` bytes (for interim replies such as 100 Continue).
  std::string read_exactly(std::size_t count);
  // True when the server closes the connection before sending anything more.
  bool closed_by_server();

 private:
  bool fill();  // reads more into buffer_; false on end of stream
  int socket_ = -1;
  std::string buffer_;
};

// One request on a fresh connection and its response.
RawResponse exchange(std::uint16_t port, std::string_view request);

}  // namespace test_support
