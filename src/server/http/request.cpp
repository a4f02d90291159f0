/*
 * Finds a header by walking `headers()` from the front; the view returned points into that storage
 * and must not outlive it.
 */
#include "server/http/request.hpp"

#include "storage/ascii_case.hpp"

namespace server {

std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const RequestHeader& header : headers()) {
    if (storage::equals_ignoring_ascii_case(header.name, name)) return header.value;
  }
  return std::nullopt;
}

}  // namespace server
