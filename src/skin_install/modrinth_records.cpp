/*
 * Turns JSON values into the records of Modrinth's version list. Each overload hands its value to
 * the same member reader and differs only in the record type; the unnamed type_identity argument
 * selects the overload, since return types alone could not.
 */
#include "skin_install/modrinth_records.hpp"

namespace skin_install {

Result<Dependency> read_record(const storage::JsonValue& value, std::type_identity<Dependency>) {
  return storage::read_with_members<Dependency>(value);
}

Result<Hashes> read_record(const storage::JsonValue& value, std::type_identity<Hashes>) {
  return storage::read_with_members<Hashes>(value);
}

Result<ReleaseFile> read_record(const storage::JsonValue& value, std::type_identity<ReleaseFile>) {
  return storage::read_with_members<ReleaseFile>(value);
}

Result<ModrinthVersion> read_record(const storage::JsonValue& value,
                                    std::type_identity<ModrinthVersion>) {
  return storage::read_with_members<ModrinthVersion>(value);
}

}  // namespace skin_install
