#include "skin_install/modrinth_records.hpp"

#include "storage/record_reader.hpp"

namespace skin_install {

Result<Dependency> read_record(const storage::JsonValue& value, std::type_identity<Dependency>) {
  Dependency out;
  storage::RecordReader reader(value, "Dependency", 1);
  reader.required("dependency_type", out.dependency_type);
  return reader.finish(std::move(out));
}

Result<Hashes> read_record(const storage::JsonValue& value, std::type_identity<Hashes>) {
  Hashes out;
  storage::RecordReader reader(value, "Hashes", 1);
  reader.required("sha512", out.sha512);
  return reader.finish(std::move(out));
}

Result<ReleaseFile> read_record(const storage::JsonValue& value, std::type_identity<ReleaseFile>) {
  ReleaseFile out;
  storage::RecordReader reader(value, "ReleaseFile", 4);
  reader.required("url", out.url);
  reader.required("size", out.size);
  reader.required("primary", out.primary);
  reader.required("hashes", out.hashes);
  return reader.finish(std::move(out));
}

Result<ModrinthVersion> read_record(const storage::JsonValue& value,
                                    std::type_identity<ModrinthVersion>) {
  ModrinthVersion out;
  storage::RecordReader reader(value, "Release", 6);
  reader.required("version_type", out.version_type);
  reader.required("version_number", out.version_number);
  reader.required("game_versions", out.game_versions);
  reader.required("loaders", out.loaders);
  reader.required("dependencies", out.dependencies);
  reader.required("files", out.files);
  return reader.finish(std::move(out));
}

}  // namespace skin_install
