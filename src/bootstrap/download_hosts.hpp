#pragma once
// The hosts that game files may be downloaded from, and the test every
// download address passes before a request is made.

#include <array>
#include <string_view>

namespace bootstrap {

inline constexpr std::string_view kLauncherHost = "launcher.mojang.com";
inline constexpr std::string_view kOldMetadataHost = "launchermeta.mojang.com";
inline constexpr std::string_view kMetadataHost = "piston-meta.mojang.com";
inline constexpr std::string_view kDataHost = "piston-data.mojang.com";
inline constexpr std::string_view kLibraryHost = "libraries.minecraft.net";
inline constexpr std::string_view kAssetHost = "resources.download.minecraft.net";
inline constexpr std::string_view kForgeMavenHost = "maven.minecraftforge.net";

inline constexpr std::array<std::string_view, 7> kAllowedDownloadHosts = {
    kLauncherHost, kOldMetadataHost, kMetadataHost,  kDataHost,
    kLibraryHost,  kAssetHost,       kForgeMavenHost,
};

// An "https://" address on one of the allowed hosts, written exactly (no
// port, user information or other case), with a path that holds no '#', '?',
// '@' or '\'.
bool is_allowed_download_url(std::string_view url);

}  // namespace bootstrap
