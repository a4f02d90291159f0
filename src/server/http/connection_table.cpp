/*
 * Tracks connections through weak references, so the table never keeps one alive, and frees a slot
 * on demand before another is added.
 */
#include "server/http/connection_table.hpp"

#include <algorithm>

#include "server/http/http_connection.hpp"

namespace server {

bool ConnectionTable::make_room() {
  std::erase_if(open_, [](const auto& entry) { return entry.expired(); });
  if (open_.size() < capacity_) return true;
  std::shared_ptr<HttpConnection> replaced;
  auto replaced_at = open_.end();
  for (auto entry = open_.begin(); entry != open_.end(); ++entry) {
    auto connection = entry->lock();
    if (!connection || !connection->waiting_for_head()) continue;
    // Pairs compare the flag first: (false, 9) goes before (true, 2), so a connection that never
    // sent a head loses its place first.
    if (!replaced || connection->head_order() < replaced->head_order()) {
      replaced = std::move(connection);
      replaced_at = entry;
    }
  }
  if (!replaced) return false;
  open_.erase(replaced_at);
  replaced->close();
  return true;
}

void ConnectionTable::add(const std::shared_ptr<HttpConnection>& connection) {
  open_.push_back(connection);
}

}  // namespace server
