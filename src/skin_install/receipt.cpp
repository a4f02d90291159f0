/*
 * Reads the install receipt from JSON, either as a required record or as one that may be absent.
 */
#include "skin_install/receipt.hpp"

namespace skin_install {

Result<Receipt> read_record(const storage::JsonValue& value, std::type_identity<Receipt>) {
  return storage::read_with_members<Receipt>(value);
}

Result<std::optional<Receipt>> deserialize_optional_receipt(const storage::JsonValue& value) {
  return storage::OptionalJsonFile<Receipt>::read(value);
}

}  // namespace skin_install
