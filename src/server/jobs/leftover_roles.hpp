#pragma once
// What an entry of the launcher's folders is to the start-up that clears up
// after jobs the launcher's end interrupted: a folder to look into, a
// temporary one of a job that no longer runs, or something to leave alone.
// Only exact temporary names in the folder that their job makes them in,
// and of the kind it makes, count; a link never does.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/open_folder.hpp"

namespace server {

// The folder an entry was listed in, under a base folder.
enum class ListedIn {
  instances,      // <base>/instances: the current build's instances
  downloads,      // <base>/downloads and <base>/maps/<id>/downloads
  maps,           // <base>/maps
  map_folder,     // <base>/maps/<id>
  map_instances,  // <base>/maps/<id>/instances, and a staging folder's instances
  instance,       // <base>/maps/<id>/instances/<sha256>
};

enum class EntryRole {
  other,             // left alone
  map_folder,        // a catalog map's folder, looked into
  instance_folder,   // an instance named by its digest, looked into
  import_folder,     // an unpack's folder for a new instance
  partial_download,  // the file a download was received into
  staging_folder,    // an install's staging folder
  removal_folder,    // a removal's folder
  restore_folder,    // a restore's folder for the instance's own worlds
};

EntryRole classify_entry(ListedIn place, std::string_view name, platform::EntryKind kind);

// The digest of the instance folder a staging folder's parked build was
// taken from: the one new instance staged beside it (named by the digest the
// install placed), else the id the parked build's build.json records. None
// when neither tells, and then nobody knows where the parked build belongs.
std::optional<std::string> parked_instance_digest(std::span<const std::string> staged_instances,
                                                  const std::optional<std::string>& recorded_id);

}  // namespace server
