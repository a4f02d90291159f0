#pragma once
// Clearing up after the jobs a launcher's end interrupted (a kill, a power
// loss, a close during an install). A job's temporary folders and files are
// deleted when it ends; one that never ended leaves them for ever. The
// start-up removes them by their exact names, without following links and
// leaving every other name alone, in each base folder in this order:
//
//   instances/.import-XXXXXX            an unpack of the current build
//   downloads/.tmpXXXXXX                a download of the current build
//   maps/<id>/.setup-XXXXXX             an install's staging folder; a build
//                                       parked in it as "previous" during a
//                                       swap first goes back to its place
//                                       when that is empty
//   maps/<id>/instances/.removed-XXXXXX a removal
//   maps/<id>/instances/<sha256>/.tmpXXXXXX
//                                       a restore of saved worlds
//   maps/<id>/downloads/.tmpXXXXXX      a download of a map
//
// A saved-worlds copy stays: the next preparation of its instance puts it
// back. What cannot be removed or moved stays as it is; a staging folder
// whose parked build cannot be put back stays whole, so no build is lost.

#include <filesystem>
#include <span>

#include "platform/file_operations.hpp"
#include "server/state/app_state.hpp"

namespace server {

// The state's base folder and, when that is the managed folder, the data
// folder too, where maps lived without one. Call once, while the local port
// is held (no other launcher runs) and before any job can start.
void recover_interrupted_jobs(const AppState& state);

void recover_interrupted_jobs(std::span<const std::filesystem::path> bases,
                              const platform::FileOperations& files);

}  // namespace server
