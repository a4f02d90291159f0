#include "settings/settings.hpp"

#include "settings/defaults.hpp"

namespace settings {

namespace {

// The members in declaration order; Json decides how they are kept.
template <class Json>
Json settings_object(const Settings& settings) {
  Json out = Json::object();
  out["archive"] = settings.archive.native();
  out["minecraft"] = settings.minecraft.native();
  out["java"] = settings.java.native();
  out["memory"] = settings.memory;
  return out;
}

}  // namespace

Result<Settings> deserialize_settings(const storage::JsonValue& value, const Settings& defaults) {
  Settings out = defaults;
  storage::RecordReader reader(value, "Settings", 4);
  reader.defaulted("archive", out.archive);
  reader.defaulted("minecraft", out.minecraft);
  reader.defaulted("java", out.java);
  reader.defaulted("memory", out.memory);
  return reader.finish(std::move(out));
}

Result<Settings> read_record(const storage::JsonValue& value, std::type_identity<Settings>) {
  return deserialize_settings(value, default_settings());
}

Result<storage::JsonValue> settings_to_value(const Settings& settings) {
  auto value = settings_object<storage::JsonValue>(settings);
  // The writer is what refuses text that is not UTF-8; ask it now, so that
  // the error comes here and not when the reply is sent.
  if (auto text = storage::to_compact_json(value); !text) return std::unexpected(text.error());
  return value;
}

}  // namespace settings

settings::Settings storage::JsonFile<settings::Settings>::missing() {
  return settings::default_settings();
}

Status storage::JsonFile<settings::Settings>::write(const settings::Settings& settings,
                                                    PrettyWriter& writer) {
  return writer.write(settings::settings_object<OrderedJson>(settings));
}
