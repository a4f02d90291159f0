/*
 * Reads an archive description from JSON through its declared member list.
 */
#include "cloud/published.hpp"

namespace cloud {

Result<Published> read_record(const storage::JsonValue& value, std::type_identity<Published>) {
  return storage::read_with_members<Published>(value);
}

}  // namespace cloud
