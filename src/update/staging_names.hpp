#pragma once
// The names in a staging folder, shared by the launcher that stages a
// release, the helper that applies it and the new launcher that removes it.

#include <string_view>

namespace update {

// A staging folder lies directly in the temporary folder and is named this
// followed by six random letters or digits.
inline constexpr std::string_view kStagingPrefix = "torvish-release-";

inline constexpr std::string_view kReleaseFile = "launcher.exe";  // the new release
inline constexpr std::string_view kManifestFile = "latest.json";  // the site's manifest, as sent
inline constexpr std::string_view kHelperFile = "apply.exe";      // a copy of the old launcher
inline constexpr std::string_view kReadyFile = "ready";           // the helper's confirmation

}  // namespace update
