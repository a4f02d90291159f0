#pragma once
// The body of a request that chooses the user's map folder.

#include <filesystem>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/record_reader.hpp"

namespace user_maps {

struct MapFolder {
  std::filesystem::path folder;
};

Result<MapFolder> read_record(const storage::JsonValue& value, std::type_identity<MapFolder>);

}  // namespace user_maps
