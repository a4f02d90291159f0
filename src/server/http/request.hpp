#pragma once
// One request as the local HTTP service received it. The HTTP server
// implements this; tests implement it with fixed data.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace server {

struct RequestHeader {
  std::string name;
  std::string value;
};

class Request {
 public:
  virtual ~Request() = default;

  virtual std::string_view method() const = 0;
  // Path and query exactly as sent: not decoded, not normalised.
  virtual std::string_view target() const = 0;
  // Every header in the order received, repeated names included.
  virtual std::span<const RequestHeader> headers() const = 0;
  // The declared body length; none without a Content-Length (a chunked body).
  virtual std::optional<std::uint64_t> body_length() const = 0;
  // Fills `buffer` with the next bytes of the body, all of them or fails with
  // the reader's own error (a body that ends early is a failure).
  virtual Status read_body(std::span<char> buffer) = 0;

  // The target up to, not including, the first "?"; the query is never used.
  std::string_view path() const { return target().substr(0, target().find('?')); }

  // The value of the first header whose name equals `name` ignoring ASCII
  // letter case; later headers of that name are ignored.
  std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace server
