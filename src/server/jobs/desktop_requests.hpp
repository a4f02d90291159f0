#pragma once
// The request bodies of the desktop routes that start catalog and map jobs,
// and the catalog operation a route asks for.

#include <string>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/record_members.hpp"

namespace server {

// A catalog map, named by the site's identifier.
struct CatalogMap {
  std::string id;
};

constexpr auto members_of(std::type_identity<CatalogMap>) {
  return storage::record_members<CatalogMap>("CatalogMap",
                                             storage::required("id", &CatalogMap::id));
}

// A world of the user's map folder and the Minecraft version to play it with.
struct MapLaunch {
  std::string id;
  std::string version;
};

constexpr auto members_of(std::type_identity<MapLaunch>) {
  return storage::record_members<MapLaunch>("MapLaunch", storage::required("id", &MapLaunch::id),
                                            storage::required("version", &MapLaunch::version));
}

enum class CatalogAction { install = 0, update = 1, reinstall = 2, remove = 3 };

}  // namespace server
