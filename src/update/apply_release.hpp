#pragma once
// The helper's side of an update: run as `apply.exe` from the staging folder,
// it checks the folder and the release again, makes sure the process it was
// given runs a file identical to itself, confirms with `ready`, waits for that
// launcher to end, replaces its file and starts it again, rolling back to its
// own bytes when the new release cannot be put in place or started.

#include <cstdint>

#include "platform/app_error.hpp"
#include "update/update_config.hpp"

namespace update {

Status apply_launcher_release(std::uint32_t launcher_process_id, bool open,
                              const UpdateConfig& config = {});

}  // namespace update
