#pragma once
// The connections the embedded HTTP server holds open, limited in number.
// Any local program can connect, so a full table gives way: a new connection
// takes the place of the one that has gone longest without sending a
// complete request head. Connections that never sent one go first, the
// oldest of them first; a connection whose request is being served is never
// replaced. The page's own connections send a request every second and so
// keep theirs. Used on the server's network thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace server {

class HttpConnection;

class ConnectionTable {
 public:
  explicit ConnectionTable(std::size_t capacity) : capacity_(capacity) {}

  // Makes room for one more connection when the table is full, by closing
  // the one to replace; false when every connection is being served.
  bool make_room();
  void add(const std::shared_ptr<HttpConnection>& connection);

  // A mark that orders the moments connections were opened and sent their
  // heads; a later call gives a larger one.
  std::uint64_t next_mark() { return ++marks_; }

 private:
  std::size_t capacity_;
  std::uint64_t marks_ = 0;
  // Ended connections fall out as their last owner lets them go.
  std::vector<std::weak_ptr<HttpConnection>> open_;
};

}  // namespace server
