#pragma once
// Where the launcher keeps its files: the data folder (settings, accounts,
// the active build, the game log, the web view's profile) and the managed
// install folder (game files, map instances, downloads).

#include <filesystem>
#include <optional>

#include "platform/app_error.hpp"
#include "platform/platform.hpp"
#include "platform/system.hpp"

namespace server {

inline constexpr const char* kDataFolderName = "CorvantisLauncher";

struct DataFolder {
  std::filesystem::path path;
  // In the shared temporary folder, where other users could have made it
  // first: it must then be ours alone.
  bool private_in_temp = false;
};

// The data folder in the first per-user root the platform names, else in the
// temporary folder. Nothing is created.
DataFolder default_data_dir(
    const platform::Environment& environment = platform::process_environment(),
    const platform::Platform& system = platform::host());

// Creates the data folder with its missing parents, each new one 0700, and
// makes it 0700: it holds the accounts and the web view's profile. One in the
// temporary folder is refused when it belongs to someone else or is a link.
// A failure names the folder.
Status create_data_dir(const DataFolder& folder);

// The managed install folder, after moving an older folder of the previous
// name to it once (a failed move is ignored). None only when a home-relative
// folder has no home to be in.
std::optional<std::filesystem::path> managed_install_dir(
    const platform::Environment& environment = platform::process_environment(),
    const platform::Platform& system = platform::host());

// Where the older layout kept catalog instances beside the current build:
// the instances folder of the older managed folder, only when `base` is the
// platform's managed folder itself (compared component by component). None
// when the platform names no older folder or a home-relative one has no home.
std::optional<std::filesystem::path> older_instances_root(
    const std::filesystem::path& base,
    const platform::Environment& environment = platform::process_environment(),
    const platform::Platform& system = platform::host());

}  // namespace server
