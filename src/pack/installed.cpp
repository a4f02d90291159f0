#include "pack/installed.hpp"

#include "storage/ascii_case.hpp"

namespace pack {

Result<Build> read_record(const storage::JsonValue& value, std::type_identity<Build>) {
  return storage::read_with_members<Build>(value);
}

Result<Installed> read_record(const storage::JsonValue& value, std::type_identity<Installed>) {
  Installed out = TRY(storage::read_with_members<Installed>(value));
  out.id = storage::ascii_lowercase(out.id);
  return out;
}

Result<std::optional<Installed>> deserialize_optional_installed(const storage::JsonValue& value) {
  return storage::OptionalJsonFile<Installed>::read(value);
}

storage::JsonValue installed_to_value(const Installed& installed) {
  return storage::to_json_value(installed);
}

}  // namespace pack
