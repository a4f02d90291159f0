#pragma once
// The release manifest `latest.json` the site publishes beside each launcher
// release: the version, the executable's size and SHA-256, and the Ed25519
// signature over them.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "storage/record_reader.hpp"
#include "update/semantic_version.hpp"

namespace update {

struct Release {
  SemanticVersion version;
  std::uint64_t bytes = 0;  // its range is checked with the signature
  std::string sha256;       // as received; its form is checked with the signature
  std::string signature;    // as received
};

// Reads the record from a JSON object (members in any order, unknown ones
// skipped, a repeated one refused; all four required) or its array form.
Result<Release> read_record(const storage::JsonValue& value, std::type_identity<Release>);

// The manifest from its bytes.
Result<Release> deserialize_release(std::string_view bytes);

// The version of the running launcher, the one every release is compared with.
const SemanticVersion& running_launcher_version();

}  // namespace update
