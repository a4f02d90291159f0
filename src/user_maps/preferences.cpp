#include "user_maps/preferences.hpp"

namespace user_maps {

Result<Preferences> deserialize_preferences(const storage::JsonValue& value) {
  Preferences out;
  storage::RecordReader reader(value, "Preferences", 2);
  reader.optional("folder", out.folder);
  reader.optional("version", out.version);
  return reader.finish(std::move(out));
}

Result<Preferences> read_record(const storage::JsonValue& value, std::type_identity<Preferences>) {
  return deserialize_preferences(value);
}

}  // namespace user_maps

Status storage::JsonFile<user_maps::Preferences>::write(const user_maps::Preferences& preferences,
                                                        PrettyWriter& writer) {
  OrderedJson out = OrderedJson::object();
  out["folder"] = preferences.folder ? OrderedJson(preferences.folder->string()) : OrderedJson();
  out["version"] = preferences.version ? OrderedJson(*preferences.version) : OrderedJson();
  return writer.write(out);
}
