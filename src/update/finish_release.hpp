#pragma once
// The clean-up the new launcher runs after an update: it removes the staging
// folder it was given, while the helper that started it may still be ending.

#include <filesystem>

#include "update/update_config.hpp"

namespace update {

// Only a folder that `check_release_dir` accepts is touched. Each pass deletes
// the four known files and then the folder if it is empty; up to
// `cleanup_passes` passes with a pause between them. Reports nothing: a folder
// holding anything else is emptied of the known files and stays.
void finish_launcher_release(const std::filesystem::path& folder, const UpdateConfig& config = {});

}  // namespace update
