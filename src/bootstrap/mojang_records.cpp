/*
 * Each reader leaves the work to storage::read_with_members, which goes by the record's members_of
 * table, so a field must be listed there to be read.
 */
#include "bootstrap/mojang_records.hpp"

namespace bootstrap {

Result<Download> read_record(const storage::JsonValue& value, std::type_identity<Download>) {
  return storage::read_with_members<Download>(value);
}

Result<Asset> read_record(const storage::JsonValue& value, std::type_identity<Asset>) {
  return storage::read_with_members<Asset>(value);
}

Result<AssetIndex> read_record(const storage::JsonValue& value, std::type_identity<AssetIndex>) {
  return storage::read_with_members<AssetIndex>(value);
}

}  // namespace bootstrap
