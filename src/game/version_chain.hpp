#pragma once
// Version profiles as they lie in a Minecraft folder (versions/<id>/<id>.json)
// and the chain of a profile with the profiles it inherits from.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace game {

struct VersionProfile {
  // The name under versions/ the profile was read from, not its own "id".
  std::string id;
  // Kept untyped: readers pick members by name.
  storage::JsonValue document;
};

// The root ancestor first, the requested profile last; 1 to 8 distinct ids.
using VersionChain = std::vector<VersionProfile>;

inline constexpr std::size_t kMaxChainLength = 8;

// Reads the requested profile and, through "inheritsFrom", its ancestors.
// Only reads; creates nothing.
Result<VersionChain> load_version_chain(const std::filesystem::path& minecraft,
                                        std::string_view id);

// The value of `key` in the nearest profile that holds it, searched from the
// requested profile towards the root and passing over documents that are not
// objects. The first profile holding the key decides whatever the value's
// type; null when no profile holds it.
const storage::JsonValue* nearest_value(const VersionChain& chain, std::string_view key);

// versions/<id>/<id>.<extension> under the Minecraft folder.
std::filesystem::path version_file(const std::filesystem::path& minecraft, std::string_view id,
                                   std::string_view extension);

}  // namespace game
