/*
 * Settles the two paths that the configuration may leave empty. A configured path is returned as
 * it stands, without a look at the disk, and otherwise the system is asked on each call.
 */
#include "update/update_config.hpp"

#include "update/update_texts.hpp"

namespace update {

Result<std::filesystem::path> own_executable(const UpdateConfig& config) {
  if (!config.own_executable.empty()) return config.own_executable;
  auto path = platform::current_executable_path();
  if (!path) return fail(std::string(text::kOwnPathUnknown));
  return *path;
}

std::filesystem::path temp_folder(const UpdateConfig& config) {
  if (!config.temp_folder.empty()) return config.temp_folder;
  return platform::temp_folder(platform::process_environment());
}

}  // namespace update
