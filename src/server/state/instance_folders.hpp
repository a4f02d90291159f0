#pragma once
// Where the instance folders of catalog maps lie under the base folder (the
// managed folder, else the data folder), and where older instances are
// looked for. Only paths are built; no file is touched.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/app_error.hpp"
#include "server/state/app_state.hpp"

namespace server {

inline constexpr char kBadMapDescriptionText[] = "Некорректное описание карты.";

// The folder under the base folder that holds one folder per catalog map.
inline constexpr char kMapsFolderName[] = "maps";

// <base>/maps/<id>/instances/<sha256> after checking both texts: the id a
// catalog map id, the digest 64 characters of 0–9 and a–f.
Result<std::filesystem::path> map_instance_dir(const AppState& state, std::string_view id,
                                               std::string_view sha256);

// The folders in which instances of the older layout are looked for.
struct InstanceRoots {
  std::filesystem::path first;                  // <base>/instances
  std::optional<std::filesystem::path> second;  // the older managed folder's instances
};
InstanceRoots map_instance_roots(const AppState& state);

}  // namespace server
