#pragma once
// Where CustomSkinLoader comes from: Modrinth's API and its file CDN, under
// their real host names (tests redirect the connections, not the names).

#include <string>
#include <string_view>

namespace skin_install {

inline constexpr std::string_view kModrinthApiOrigin = "https://api.modrinth.com";
inline constexpr std::string_view kModrinthCdnOrigin = "https://cdn.modrinth.com";
// Modrinth's project id of CustomSkinLoader.
inline constexpr std::string_view kSkinLoaderProjectId = "idMHQ4n2";

// The address of the version list of CustomSkinLoader for one loader and one
// Minecraft version, both sent inside a one-element JSON array.
std::string version_list_url(std::string_view loader, std::string_view minecraft_version);

// Every byte other than ASCII letters, digits and ! ( ) * - . _ ~ as "%" and
// two upper-case hex digits.
std::string percent_encode(std::string_view bytes);

// A file of CustomSkinLoader on the CDN: below its project's versions, with
// no query, fragment or user information.
bool is_skin_loader_file_url(std::string_view url);

}  // namespace skin_install
