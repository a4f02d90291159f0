/*
 * Turns manifest JSON into a Release through the shared record reader, which picks up the
 * read_record here by argument-dependent lookup.
 */
#include "update/release.hpp"

#include "platform/version.hpp"

namespace update {

Result<Release> read_record(const storage::JsonValue& value, std::type_identity<Release>) {
  Release out;
  std::string version;
  // The count must match the calls below, whose order is also the order of the array form.
  storage::RecordReader reader(value, "Release", 4);
  reader.required("version", version);
  reader.required("bytes", out.bytes);
  reader.required("sha256", out.sha256);
  reader.required("signature", out.signature);
  auto read = reader.finish(std::move(out));
  if (!read) return read;
  // Parsed only after finish has succeeded, so a missing or mistyped member is reported before a
  // malformed version.
  read->version = TRY(parse_semantic_version(version));
  return read;
}

Result<Release> deserialize_release(std::string_view bytes) {
  return storage::parse_record<Release>(bytes);
}

const SemanticVersion& running_launcher_version() {
  // The built-in version is a valid semantic version, which the tests check.
  static const SemanticVersion version =
      parse_semantic_version(platform::kLauncherVersion).value_or(SemanticVersion{});
  return version;
}

}  // namespace update
