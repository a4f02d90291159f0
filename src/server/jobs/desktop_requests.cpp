/*
 * Reads both request records through their members_of tables, so the fields are listed there and
 * not repeated here.
 */
#include "server/jobs/desktop_requests.hpp"

namespace server {

Result<CatalogMap> read_record(const storage::JsonValue& value, std::type_identity<CatalogMap>) {
  return storage::read_with_members<CatalogMap>(value);
}

Result<MapLaunch> read_record(const storage::JsonValue& value, std::type_identity<MapLaunch>) {
  return storage::read_with_members<MapLaunch>(value);
}

}  // namespace server
