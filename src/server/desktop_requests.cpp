/*
 * Each overload fills a record from a JSON value by naming its required fields to a RecordReader,
 * whose finish call then yields either that record or an error.
 */
#include "server/desktop_requests.hpp"

namespace server {

Result<CatalogMap> read_record(const storage::JsonValue& value, std::type_identity<CatalogMap>) {
  CatalogMap out;
  storage::RecordReader reader(value, "CatalogMap", 1);
  reader.required("id", out.id);
  return reader.finish(std::move(out));
}

Result<MapLaunch> read_record(const storage::JsonValue& value, std::type_identity<MapLaunch>) {
  MapLaunch out;
  storage::RecordReader reader(value, "MapLaunch", 2);
  reader.required("id", out.id);
  reader.required("version", out.version);
  return reader.finish(std::move(out));
}

}  // namespace server
