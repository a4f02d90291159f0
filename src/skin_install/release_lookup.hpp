#pragma once
// The CustomSkinLoader file Modrinth offers for one loader and one Minecraft
// version: one request for the project's version list, then the compatible
// releases, the preferred line first, and one jar.

#include <cstddef>
#include <optional>
#include <string_view>

#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "skin_install/modrinth_records.hpp"

namespace skin_install {

inline constexpr std::size_t kMaxReleaseListBytes = 2 * 1024 * 1024;

// Finding no compatible jar is not an error. Every error carries the
// lookup's own outer text; an invalid Minecraft version asks nothing.
Result<std::optional<ChosenFile>> find_skin_loader_file(const cloud::HttpClient& client,
                                                        std::string_view loader,
                                                        std::string_view minecraft_version);

}  // namespace skin_install
