#pragma once
// Builds the head of a reply from the raw header lines a transfer delivers:
// a status line opens a head, header lines add to it, the empty line ends it.
// Interim heads (1xx) are dropped, so the head that ends is the final one.

#include <string_view>

#include "cloud/http_client.hpp"

namespace cloud {

class ReplyHeadBuilder {
 public:
  // Takes one line with its line ending. True when it ended the final head.
  bool add_line(std::string_view line);
  bool complete() const { return complete_; }
  const HttpHead& head() const { return head_; }

 private:
  HttpHead head_;
  bool complete_ = false;
};

}  // namespace cloud
