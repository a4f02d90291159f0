#pragma once
// The system's modal folder picker.

#include <filesystem>
#include <optional>

namespace platform {

// Shows the picker without a title, a start folder or an owner window and
// returns the chosen folder as the system gave it, or nothing on cancel.
std::optional<std::filesystem::path> pick_folder_with_dialog();

}  // namespace platform
