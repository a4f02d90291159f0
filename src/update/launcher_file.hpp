#pragma once
// The helper's two actions on the launcher's file: replacing it by a copy of
// another file, and starting it again so that it removes the staging folder.

#include <filesystem>
#include <optional>

#include "platform/app_error.hpp"
#include "update/release.hpp"

namespace update {

// Copies `source` into a new temporary file ".torvish-" and six random
// characters beside `target`, with the target's permission bits, flushes it,
// checks it against `release` when one is given, and renames it over the
// target; the target's folder is then flushed. On any failure the temporary
// file is removed and the target is left as it was.
Status install_launcher_file(const std::filesystem::path& source,
                             const std::filesystem::path& target,
                             const std::optional<Release>& release);

// Starts `target` with "--finish-launcher-release", the staging folder and,
// unless `open`, "--no-open"; it is not waited for.
Status relaunch_launcher(const std::filesystem::path& target,
                         const std::filesystem::path& staging_folder, bool open);

}  // namespace update
