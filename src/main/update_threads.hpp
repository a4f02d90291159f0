#pragma once
// Bodies of the two self-update threads the start-up may start.

#include <filesystem>

#include "update/staged_release.hpp"
#include "update/update_config.hpp"

namespace main {

// Looks for a newer release and sends a staged one to the window. Errors and
// "nothing newer" end the thread quietly; a release the window no longer
// waits for is dropped, which deletes its staging folder.
void update_check_thread(update::UpdateSender sender, const update::UpdateConfig& config);

// Removes the staging folder of the update that started this launcher.
void finish_release_thread(const std::filesystem::path& folder,
                           const update::UpdateConfig& config);

}  // namespace main
