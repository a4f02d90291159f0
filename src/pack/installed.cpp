#include "pack/installed.hpp"

#include "storage/ascii_case.hpp"

namespace pack {

namespace {

// The members in declaration order; Json decides how they are kept.
template <class Json>
Json build_object(const Build& build) {
  Json out = Json::object();
  out["name"] = build.name;
  out["version"] = build.version;
  return out;
}

template <class Json>
Json installed_object(const Installed& installed) {
  Json out = Json::object();
  out["id"] = installed.id;
  out["build"] = build_object<Json>(installed.build);
  out["mods"] = installed.mods;
  out["worlds"] = installed.worlds;
  out["resourcepacks"] = installed.resourcepacks;
  out["shaderpacks"] = installed.shaderpacks;
  return out;
}

}  // namespace

Result<Build> read_record(const storage::JsonValue& value, std::type_identity<Build>) {
  Build out;
  storage::RecordReader reader(value, "Build", 2);
  reader.required("name", out.name);
  reader.required("version", out.version);
  return reader.finish(std::move(out));
}

Result<Installed> read_record(const storage::JsonValue& value, std::type_identity<Installed>) {
  Installed out;
  storage::RecordReader reader(value, "Installed", 6);
  reader.required("id", out.id);
  reader.required("build", out.build);
  reader.required("mods", out.mods);
  reader.required("worlds", out.worlds);
  reader.required("resourcepacks", out.resourcepacks);
  reader.required("shaderpacks", out.shaderpacks);
  out.id = storage::ascii_lowercase(out.id);
  return reader.finish(std::move(out));
}

Result<std::optional<Installed>> deserialize_optional_installed(const storage::JsonValue& value) {
  return storage::OptionalJsonFile<Installed>::read(value);
}

storage::OrderedJson write_build_pretty(const Build& build) {
  return build_object<storage::OrderedJson>(build);
}

Status write_installed_pretty(const Installed& installed, storage::PrettyWriter& writer) {
  return writer.write(installed_object<storage::OrderedJson>(installed));
}

storage::JsonValue installed_to_value(const Installed& installed) {
  return installed_object<storage::JsonValue>(installed);
}

}  // namespace pack

Status storage::JsonFile<std::optional<pack::Installed>>::write(
    const std::optional<pack::Installed>& installed, PrettyWriter& writer) {
  if (!installed) return writer.write(JsonValue());
  return pack::write_installed_pretty(*installed, writer);
}
