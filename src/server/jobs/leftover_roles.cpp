/*
 * Decides what a listed entry is from the folder it was found in, its name and its kind.
 * classify_entry sends folders to folder_role, accepts a regular file only as a partial download
 * in a downloads folder, and answers `other` for the rest. parked_instance_digest works on names
 * and ids already collected, so it can be called without a listing of its own.
 */
#include "server/jobs/leftover_roles.hpp"

#include "cloud/archive_download.hpp"
#include "pack/build_unpack.hpp"
#include "pack/names.hpp"
#include "platform/digest.hpp"
#include "platform/temp_names.hpp"
#include "server/jobs/catalog_folder_names.hpp"

namespace server {

namespace {

bool is_digest(std::string_view name) { return platform::is_lowercase_hex(name, 64); }

EntryRole folder_role(ListedIn place, std::string_view name) {
  using platform::has_temp_name_form;
  switch (place) {
    case ListedIn::instances:
      return has_temp_name_form(name, pack::kImportFolderPrefix) ? EntryRole::import_folder
                                                                 : EntryRole::other;
    case ListedIn::maps:
      return pack::is_valid_map_id(name) ? EntryRole::map_folder : EntryRole::other;
    case ListedIn::map_folder:
      return has_temp_name_form(name, kStagingFolderPrefix) ? EntryRole::staging_folder
                                                            : EntryRole::other;
    case ListedIn::map_instances:
      // Two roles share this place, and the digest form of 64 lowercase hex characters is tried
      // before the temporary name.
      if (is_digest(name)) return EntryRole::instance_folder;
      return has_temp_name_form(name, kRemovalFolderPrefix) ? EntryRole::removal_folder
                                                            : EntryRole::other;
    case ListedIn::instance:
      return has_temp_name_form(name, kRestoreFolderPrefix) ? EntryRole::restore_folder
                                                            : EntryRole::other;
    // No folder has a role among downloads, so this falls to the final `other`.
    case ListedIn::downloads:
      break;
  }
  return EntryRole::other;
}

}  // namespace

EntryRole classify_entry(ListedIn place, std::string_view name, platform::EntryKind kind) {
  if (kind == platform::EntryKind::folder) return folder_role(place, name);
  if (kind == platform::EntryKind::regular_file && place == ListedIn::downloads &&
      platform::has_temp_name_form(name, cloud::kPartialDownloadPrefix)) {
    return EntryRole::partial_download;
  }
  return EntryRole::other;
}

std::optional<std::string> parked_instance_digest(std::span<const std::string> staged_instances,
                                                  const std::optional<std::string>& recorded_id) {
  // Two staged digests are ambiguous and a single name of another form proves nothing; both cases
  // fall through to the recorded id.
  if (staged_instances.size() == 1 && is_digest(staged_instances.front())) {
    return staged_instances.front();
  }
  // The recorded id must have the digest form too: one of 63 characters gives nullopt.
  if (recorded_id && is_digest(*recorded_id)) return recorded_id;
  return std::nullopt;
}

}  // namespace server
