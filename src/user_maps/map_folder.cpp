/*
 * Reads the request body through members_of, where `folder` is required.
 */
#include "user_maps/map_folder.hpp"

namespace user_maps {

Result<MapFolder> read_record(const storage::JsonValue& value, std::type_identity<MapFolder>) {
  return storage::read_with_members<MapFolder>(value);
}

}  // namespace user_maps
