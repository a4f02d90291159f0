/*
 * Converts the record from and to JSON values; the id is lower-cased on reading, while
 * installed_to_value passes it on as held.
 */
#include "pack/installed.hpp"

#include "storage/ascii_case.hpp"

namespace pack {

Result<Installed> read_record(const storage::JsonValue& value, std::type_identity<Installed>) {
  Installed out = TRY(storage::read_with_members<Installed>(value));
  out.id = storage::ascii_lowercase(out.id);
  return out;
}

storage::JsonValue installed_to_value(const Installed& installed) {
  return storage::to_json_value(installed);
}

}  // namespace pack
