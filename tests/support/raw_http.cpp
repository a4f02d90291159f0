/*
 * Speaks HTTP/1.1 over a plain loopback socket, so a test controls the exact bytes it sends and
 * sees the reply unprocessed. fill appends whatever arrives to buffer_, and the read methods take
 * just their share from its front; the rest stays for the next read, which lets several responses
 * follow on one connection. Socket errors and malformed replies throw std::runtime_error.
 */
#include "support/raw_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

namespace test_support {

namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

[[noreturn]] void broken(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

// Names match without regard to ASCII case, and the first match wins; for repeated headers, go
// through headers itself.
std::optional<std::string> RawResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequal(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> RawResponse::header_names() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

// Adds no headers of its own: a request with a body needs its Content-Length from the caller, and
// Host as well.
std::string request_text(std::string_view method, std::string_view target,
                         const RawHeaders& headers, std::string_view body) {
  std::string text;
  text.append(method).append(" ").append(target).append(" HTTP/1.1\r\n");
  for (const auto& [name, value] : headers) text.append(name).append(": ").append(value) += "\r\n";
  text.append("\r\n").append(body);
  return text;
}

RawConnection::RawConnection(std::uint16_t port) {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket_ < 0) broken("socket: " + std::string(std::strerror(errno)));
  // A read that waits 30 seconds without data fails and throws from fill, so a silent server can't
  // hang the test.
  timeval limit{30, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    broken("connect: " + std::string(std::strerror(errno)));
  }
}

RawConnection::~RawConnection() {
  if (socket_ >= 0) ::close(socket_);
}

void RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test process. The call may take only part of the bytes, hence the loop.
    const auto sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      broken("send: " + std::string(std::strerror(errno)));
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Closes the sending side only; the response can still be read.
void RawConnection::finish_sending() { ::shutdown(socket_, SHUT_WR); }

// Returns true once bytes were added and false when the server has closed. A reset counts as a
// close, while a timeout throws.
bool RawConnection::fill() {
  char chunk[8192];
  for (;;) {
    const auto got = ::recv(socket_, chunk, sizeof chunk, 0);
    if (got > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (errno == ECONNRESET) return false;
    broken("recv: " + std::string(std::strerror(errno)));
  }
}

std::optional<RawResponse> RawConnection::read_response(bool head_request) {
  std::size_t head_end;
  while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill()) {
      // A close before any byte is a normal end and gives nullopt; a close after part of a head is
      // an error.
      if (buffer_.empty()) return std::nullopt;
      broken("connection closed inside a response head");
    }
  }
  const std::string head = buffer_.substr(0, head_end);
  // The extra 4 drop the blank line, leaving buffer_ at the first body byte.
  buffer_.erase(0, head_end + 4);

  RawResponse response;
  std::size_t line_end = head.find("\r\n");
  const std::string status_line = head.substr(0, line_end);
  if (!status_line.starts_with("HTTP/1.")) broken("bad status line: " + status_line);
  // In "HTTP/1.1 200 OK" the three digits start at offset 9.
  response.status = std::stoi(status_line.substr(9, 3));
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end - start);
    const auto colon = line.find(':');
    if (colon == std::string::npos) broken("bad header line: " + line);
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    response.headers.emplace_back(line.substr(0, colon), value);
  }
  // A reply to HEAD may announce a Content-Length but sends no body, so waiting for one would
  // stall.
  if (head_request) return response;
  const auto length = response.header("Content-Length");
  if (!length) broken("response without Content-Length");
  const std::size_t size = std::stoul(*length);
  while (buffer_.size() < size) {
    if (!fill()) broken("connection closed inside a response body");
  }
  response.body = buffer_.substr(0, size);
  buffer_.erase(0, size);
  return response;
}

std::string RawConnection::read_exactly(std::size_t count) {
  while (buffer_.size() < count) {
    if (!fill()) broken("connection closed early");
  }
  std::string bytes = buffer_.substr(0, count);
  buffer_.erase(0, count);
  return bytes;
}

// Unread bytes mean false at once. Otherwise this waits for the server to close or send; bytes
// that arrive stay in buffer_ for the next read.
bool RawConnection::closed_by_server() { return buffer_.empty() && !fill(); }

// Uses a fresh connection, which closes on return, so it can't show whether the server keeps
// connections open.
RawResponse exchange(std::uint16_t port, std::string_view request) {
  RawConnection connection(port);
  connection.send(request);
  auto response = connection.read_response();
  if (!response) broken("the server closed the connection without a response");
  return *response;
}

}  // namespace test_support
