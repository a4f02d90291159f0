#pragma once
// The Java runtime a Minecraft version asks for, installed from Mojang's
// runtime index into the Minecraft folder: runtime/C/<platform key>/C holds
// the runtime's files and the manifest they were taken from.

#include <filesystem>
#include <string_view>

#include "bootstrap/file_fetch.hpp"
#include "bootstrap/preparation_config.hpp"
#include "bootstrap/progress_reporter.hpp"
#include "platform/app_error.hpp"

namespace bootstrap {

inline constexpr char kJavaRuntimeIndexPath[] =
    "/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";
inline constexpr std::uint64_t kJavaRuntimeIndexCap = 2 * 1024 * 1024;
inline constexpr char kCachedRuntimeManifestName[] = "torvish-runtime-manifest.json";

// Makes the runtime complete: the manifest is taken from the Java home when it
// was cached there before (for good), else found through the index and cached;
// its folders and links are made and its files verified, the missing or
// damaged ones downloaded. Reports only through the download workers.
Status install_java_runtime(const HttpClient& client, const std::filesystem::path& minecraft_dir,
                            std::string_view component, ProgressReporter& reporter,
                            const PreparationConfig& config = {});

}  // namespace bootstrap
