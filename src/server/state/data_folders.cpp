/*
 * Chooses the launcher's folders from the environment and the platform's description, and creates
 * the data folder. default_data_dir only picks a path; create_data_dir must follow, and the
 * private_in_temp flag set by the choice decides how the folder is made. managed_install_dir may
 * also rename the older managed folder to the current name, while older_instances_root only
 * computes a path.
 */
#include "server/state/data_folders.hpp"

#include <fmt/format.h>

#include "platform/files.hpp"

namespace server {

namespace fs = std::filesystem;

DataFolder default_data_dir(const platform::Environment& environment,
                            const platform::Platform& system) {
  if (auto root = environment.get(system.data_root_env)) {
    return DataFolder{fs::path(*root) / kDataFolderName};
  }
  for (const auto& fallback : system.fallback_data_roots) {
    auto root = environment.get(fallback.variable);
    // An unset or relative value is passed over for the next fallback, so the folder does not
    // depend on the working directory.
    if (!root || !platform::is_absolute_path(system.path_rules, *root)) continue;
    fs::path folder(*root);
    // A root of /home/u with a `below` of .local/share gives /home/u/.local/share, and the data
    // folder's name is added to that.
    if (!fallback.below.empty()) folder /= fallback.below;
    return DataFolder{folder / kDataFolderName};
  }
  // Last resort when no variable gave a root; `true` makes create_data_dir use the private kind of
  // folder.
  return DataFolder{platform::temp_folder(environment) / kDataFolderName, true};
}

Status create_data_dir(const DataFolder& folder) {
  const auto failed = [&](const std::error_code& error) {
    return std::unexpected(AppError::system(error).context(
        fmt::format("Не удалось создать папку данных {}", folder.path.string())));
  };
  if (folder.private_in_temp) {
    std::error_code error;
    // Only the parents are made here; the last folder is left to create_private_folder, whose
    // failure gets a text of its own.
    fs::create_directories(folder.path.parent_path(), error);
    if (error) return failed(error);
    if (auto made = platform::create_private_folder(folder.path); !made) {
      return std::unexpected(
          AppError::system(made.error())
              .context(fmt::format("Не удалось открыть папку данных {}", folder.path.string())));
    }
    return {};
  }
  if (auto made = platform::create_owner_only_folders(folder.path); !made) {
    return failed(made.error());
  }
  return {};
}

namespace {

// A folder the platform names: as it is when absolute, else in the home folder.
std::optional<fs::path> place(const std::string& name, const platform::Environment& environment,
                              const platform::Platform& system) {
  if (platform::is_absolute_path(system.path_rules, name)) return fs::path(name);
  auto home = platform::home_folder(environment);
  // A relative name has no place without a home folder, so both callers then get none for it.
  if (!home) return std::nullopt;
  return *home / name;
}

}  // namespace

std::optional<fs::path> managed_install_dir(const platform::Environment& environment,
                                            const platform::Platform& system) {
  auto managed = place(system.managed_dir, environment, system);
  if (!managed) return std::nullopt;

  std::error_code error;
  // The status is read without following links, so even a dangling link counts as present. A path
  // that cannot be examined is also returned as it is, and nothing is renamed onto it.
  if (fs::symlink_status(*managed, error).type() != fs::file_type::not_found) return managed;
  if (auto older = place(system.older_managed_dir, environment, system);
      older && platform::is_real_directory(*older)) {
    fs::rename(*older, *managed, error);  // a failure leaves the older folder where it is
  }
  return managed;
}

std::optional<fs::path> older_instances_root(const fs::path& base,
                                             const platform::Environment& environment,
                                             const platform::Platform& system) {
  if (system.older_managed_dir.empty()) return std::nullopt;
  const auto managed = place(system.managed_dir, environment, system);
  const auto older = place(system.older_managed_dir, environment, system);
  // A base other than the platform's own managed folder has no older counterpart, so it gets none.
  if (!managed || !older ||
      !platform::same_path_components(system.path_rules, base.string(), managed->string())) {
    return std::nullopt;
  }
  // Joined by the platform's own separator, so that the path reads as it would there.
  const char separator = system.path_rules == platform::PathRules::windows ? '\\' : '/';
  return fs::path(older->string() + separator + "instances");
}

}  // namespace server
