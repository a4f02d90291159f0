/*
 * Turns header lines, fed one at a time in arrival order, into a status and a header list. A
 * status line starts the head afresh, and the first empty line after a head that is not 1xx
 * freezes it.
 */
#include "cloud/reply_head.hpp"

#include <charconv>

namespace cloud {
namespace {

std::string_view trim_line_ending(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "HTTP/1.1 200 OK" or "HTTP/2 204": the three digits after the first space.
std::uint16_t parse_status(std::string_view line) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return 0;
  // For "HTTP/1.1 200 OK" the space is at index 8, so this takes "200". Text such as "2x0" stops
  // the parse early and gives 0.
  const std::string_view digits = line.substr(space + 1, 3);
  std::uint16_t status = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
  return error == std::errc() && end == digits.data() + digits.size() ? status : 0;
}

}  // namespace

bool ReplyHeadBuilder::add_line(std::string_view raw_line) {
  // Lines that follow the final head, such as the trailers of a chunked body, must not alter it.
  if (complete_) return false;
  const std::string_view line = trim_line_ending(raw_line);
  if (line.starts_with("HTTP/")) {
    // Replacing the whole head also discards the headers of an interim one.
    head_ = HttpHead{.status = parse_status(line), .headers = {}};
    return false;
  }
  if (line.empty()) {
    // 1xx heads come before the final one and carry nothing the caller needs.
    if (head_.status >= 100 && head_.status < 200) return false;
    complete_ = true;
    return true;
  }
  // Tested before the colon search, since a continuation may itself contain a colon and would be
  // taken for a new header.
  if ((line.front() == ' ' || line.front() == '\t') && !head_.headers.empty()) {
    // An obsolete folded line continues the previous header's value.
    head_.headers.back().value += ' ';
    head_.headers.back().value += trim_blanks(line);
    return false;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  head_.headers.push_back(HttpHeader{.name = std::string(line.substr(0, colon)),
                                     .value = std::string(trim_blanks(line.substr(colon + 1)))});
  return false;
}

}  // namespace cloud
