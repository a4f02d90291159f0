#pragma once
// The body of a request that chooses the user's map folder.

#include <filesystem>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/record_members.hpp"

namespace user_maps {

struct MapFolder {
  std::filesystem::path folder;
};

constexpr auto members_of(std::type_identity<MapFolder>) {
  return storage::record_members<MapFolder>("MapFolder",
                                            storage::required("folder", &MapFolder::folder));
}

}  // namespace user_maps
