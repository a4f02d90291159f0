#include "user_maps/map_folder.hpp"

namespace user_maps {

Result<MapFolder> read_record(const storage::JsonValue& value, std::type_identity<MapFolder>) {
  MapFolder out;
  storage::RecordReader reader(value, "MapFolder", 1);
  reader.required("folder", out.folder);
  return reader.finish(std::move(out));
}

}  // namespace user_maps
