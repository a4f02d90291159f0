#include "server/jobs/startup_recovery.hpp"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cloud/archive_download.hpp"
#include "pack/game_folder.hpp"
#include "pack/installed.hpp"
#include "platform/open_folder.hpp"
#include "platform/system.hpp"
#include "server/jobs/catalog_folder_names.hpp"
#include "server/jobs/leftover_roles.hpp"
#include "server/state/instance_folders.hpp"
#include "storage/json_store.hpp"

namespace server {

namespace fs = std::filesystem;

namespace {

struct Listed {
  fs::path path;
  EntryRole role;
};

// The entries of `folder` with their roles, read before anything changes.
// A folder that is a link is not looked into; one that cannot be read has
// no entries, and an entry that cannot be read is passed over.
std::vector<Listed> listed_entries(const fs::path& folder, ListedIn place) {
  std::vector<Listed> listed;
  if (!platform::is_real_directory(folder)) return listed;
  for (const platform::FolderEntry& entry : platform::readable_folder_entries(folder)) {
    listed.push_back({folder / entry.name, classify_entry(place, entry.name, entry.kind)});
  }
  return listed;
}

// Whether anything, a link included, is at `path`.
bool is_taken(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

std::optional<std::string> recorded_id(const fs::path& instance) {
  auto record =
      storage::load_json_file<std::optional<pack::Installed>>(instance / pack::kInstalledFileName);
  if (!record || !*record) return std::nullopt;
  return (*record)->id;
}

// A build parked during a swap goes back to its place unless that is taken
// (by the new build the swap placed); the staging folder then goes with all
// it holds. A parked build that cannot be put back keeps its staging folder.
void recover_staging(const fs::path& map_folder, const fs::path& staging,
                     const platform::FileOperations& files) {
  const fs::path parked = staging / kParkedInstanceName;
  if (platform::is_real_directory(parked)) {
    std::vector<std::string> staged;
    for (const Listed& entry :
         listed_entries(staging / pack::kInstancesFolderName, ListedIn::map_instances)) {
      if (entry.role == EntryRole::instance_folder) staged.push_back(entry.path.filename());
    }
    const auto digest = parked_instance_digest(staged, recorded_id(parked));
    if (!digest) return;
    const fs::path place = map_folder / pack::kInstancesFolderName / *digest;
    // A rename that failed for another reason than a taken place keeps it.
    if (!platform::rename_and_flush(files, parked, place) && !is_taken(place)) return;
  }
  (void)files.remove_tree(staging);
}

void recover_map_folder(const fs::path& map_folder, const platform::FileOperations& files);

void clear_folder(const fs::path& folder, ListedIn place, const platform::FileOperations& files) {
  for (const Listed& entry : listed_entries(folder, place)) {
    switch (entry.role) {
      case EntryRole::other:
        break;
      case EntryRole::map_folder:
        recover_map_folder(entry.path, files);
        break;
      case EntryRole::instance_folder:
        clear_folder(entry.path, ListedIn::instance, files);
        break;
      case EntryRole::staging_folder:
        recover_staging(folder, entry.path, files);
        break;
      case EntryRole::import_folder:
      case EntryRole::partial_download:
      case EntryRole::removal_folder:
      case EntryRole::restore_folder:
        (void)files.remove_tree(entry.path);
        break;
    }
  }
}

// The staging folders first: a parked build back in its place is then
// cleared like every other instance.
void recover_map_folder(const fs::path& map_folder, const platform::FileOperations& files) {
  clear_folder(map_folder, ListedIn::map_folder, files);
  clear_folder(map_folder / pack::kInstancesFolderName, ListedIn::map_instances, files);
  clear_folder(map_folder / cloud::kDownloadsFolderName, ListedIn::downloads, files);
}

}  // namespace

void recover_interrupted_jobs(std::span<const fs::path> bases,
                              const platform::FileOperations& files) {
  for (const fs::path& base : bases) {
    clear_folder(base / pack::kInstancesFolderName, ListedIn::instances, files);
    clear_folder(base / cloud::kDownloadsFolderName, ListedIn::downloads, files);
    clear_folder(base / kMapsFolderName, ListedIn::maps, files);
  }
}

void recover_interrupted_jobs(const AppState& state) {
  std::vector<fs::path> bases{base_dir(state)};
  if (bases.front() != state.data_dir) bases.push_back(state.data_dir);
  recover_interrupted_jobs(bases, *state.jobs.files);
}

}  // namespace server
