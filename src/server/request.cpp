/*
 * Finds a request header by name, ignoring case for ASCII letters only, so the locale has no
 * influence.
 */
#include "server/request.hpp"

#include <algorithm>

namespace server {

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const RequestHeader& header : headers()) {
    // The first match wins: of two headers with the same name, the later one is not seen.
    if (equals_ignoring_ascii_case(header.name, name)) return header.value;
  }
  return std::nullopt;
}

}  // namespace server
