#pragma once
// The version JSON of a plain Minecraft version, found through Mojang's
// version manifest once and kept beside the record of where it came from, so
// that the manifest is never asked again for that version.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "cloud/http_client.hpp"
#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace bootstrap {

inline constexpr char kVersionManifestPath[] = "/mc/game/version_manifest_v2.json";
inline constexpr std::uint64_t kMaxVersionManifestBytes = 4 * 1024 * 1024;
inline constexpr std::uint64_t kMaxVersionJsonBytes = 2 * 1024 * 1024;

// versions/<mc>/<mc>.json made to match its stored record (the manifest's
// entry, fetched and stored first when there is no record), parsed, and
// checked to name `minecraft_version` as its id.
Result<storage::JsonValue> load_version_json(const cloud::HttpClient& client,
                                             const std::filesystem::path& minecraft,
                                             std::string_view minecraft_version);

}  // namespace bootstrap
