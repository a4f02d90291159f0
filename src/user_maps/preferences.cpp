/*
 * Reads the map preferences record from JSON; read_record is an overload that hands its value to
 * deserialize_preferences.
 */
#include "user_maps/preferences.hpp"

namespace user_maps {

Result<Preferences> deserialize_preferences(const storage::JsonValue& value) {
  return storage::read_with_members<Preferences>(value);
}

Result<Preferences> read_record(const storage::JsonValue& value, std::type_identity<Preferences>) {
  return deserialize_preferences(value);
}

}  // namespace user_maps
