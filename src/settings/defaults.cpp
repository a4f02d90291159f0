#include "settings/defaults.hpp"

#include <system_error>

namespace settings {

namespace {

namespace fs = std::filesystem;

// A path that exists and is not a folder, links followed; any failure to
// look counts as not existing.
bool is_existing_file(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

fs::path default_archive(const fs::path& launcher_folder) {
  const fs::path archive = launcher_folder / kArchiveFileName;
  if (is_existing_file(archive)) return archive;
  if (fs::path older = launcher_folder / kOlderArchiveFileName; is_existing_file(older)) {
    return older;
  }
  return archive;
}

fs::path default_java(const platform::Environment& environment, const platform::Platform& system) {
  if (auto java_home = environment.get("JAVA_HOME")) {
    fs::path java = fs::path(*java_home) / system.java_home_relative;
    if (is_existing_file(java)) return java;
  }
  return system.game_java_file;
}

}  // namespace

Settings default_settings(const platform::Environment& environment,
                          const platform::Platform& system,
                          const std::optional<fs::path>& launcher) {
  // Without its own path the launcher's folder is empty, so the archive names
  // stay bare and relative to the current folder.
  const fs::path launcher_path = launcher.value_or(fs::path(system.launcher_file_fallback));
  const auto minecraft_parent = environment.get(system.minecraft_parent_env);
  return Settings{
      .archive = default_archive(launcher_path.parent_path()),
      .minecraft = minecraft_parent ? fs::path(*minecraft_parent) / ".minecraft" : ".minecraft",
      .java = default_java(environment, system),
      .memory = kDefaultMemoryMb,
  };
}

}  // namespace settings
