#include "settings/settings.hpp"

#include "settings/defaults.hpp"

namespace settings {

Result<Settings> deserialize_settings(const storage::JsonValue& value, const Settings& defaults) {
  return storage::read_with_members<Settings>(value, defaults);
}

Result<Settings> read_record(const storage::JsonValue& value, std::type_identity<Settings>) {
  return deserialize_settings(value, default_settings());
}

Result<storage::JsonValue> settings_to_value(const Settings& settings) {
  auto value = storage::to_json_value(settings);
  // The writer is what refuses text that is not UTF-8; ask it now, so that
  // the error comes here and not when the reply is sent.
  TRY(storage::to_compact_json(value));
  return value;
}

}  // namespace settings

settings::Settings storage::JsonFile<settings::Settings>::missing() {
  return settings::default_settings();
}
