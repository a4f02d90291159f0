/*
 * Runs the whole installation as one sequence in which a failed step ends the call. The version
 * JSON comes first because it supplies both the file list and the name of the Java component. The
 * loader comes last, on top of the finished Minecraft files and Java runtime, and its installer
 * decides the returned profile id.
 */
#include "bootstrap/version_install.hpp"

#include "bootstrap/download_workers.hpp"
#include "bootstrap/java_runtime.hpp"
#include "bootstrap/version_files.hpp"
#include "bootstrap/version_id.hpp"
#include "bootstrap/version_json.hpp"
#include "game/profile_members.hpp"
#include "pack/names.hpp"

namespace bootstrap {

Result<std::string> ensure_version_installed(const std::filesystem::path& minecraft,
                                             std::string_view version_id,
                                             ProgressReporter& reporter,
                                             const VersionInstallConfig& config) {
  const VersionIdParts id = split_version_id(version_id);
  // Tested before any request or write, because the version becomes a folder name and a file name.
  if (!pack::is_valid_version_id(id.minecraft_version)) {
    return fail("Недопустимая версия Minecraft.");
  }
  const cloud::HttpClient client =
      cloud::http_agent_with_timeout(kVersionInstallTimeoutSeconds, config.agent);
  const platform::Platform& system = config.preparation.platform;

  reporter.status("Проверяем файлы Minecraft");
  const auto version = TRY(load_version_json(client, minecraft, id.minecraft_version));
  // Building the list may itself fetch the asset index, so requests can happen before download_all
  // starts.
  const auto jobs =
      TRY(version_file_jobs(client, minecraft, id.minecraft_version, version, system));
  TRY(download_all(client, jobs, reporter, "Скачиваем Minecraft и ресурсы", config.preparation));

  const std::string* component = game::text_at(version, {"javaVersion", "component"});
  // The component is tested only after the Minecraft files are in place; they stay on disk when
  // this fails, and a later call can keep them.
  if (component == nullptr) return fail("Профиль Minecraft не указал среду Java.");
  reporter.report("Проверяем файлы Java", std::nullopt);
  TRY(install_java_runtime(client, minecraft, *component, reporter, config.preparation));

  switch (id.loader) {
    case VersionIdLoader::forge:
      reporter.report("Подготавливаем Forge", std::nullopt);
      return install_forge(client, minecraft, id.minecraft_version, id.loader_version, *component,
                           config.forge, system);
    case VersionIdLoader::fabric:
      return skin_install::install_fabric_loader(client, minecraft, id.minecraft_version,
                                                 id.loader_version, config.fabric);
    case VersionIdLoader::none:
      break;
  }
  return id.minecraft_version;
}

}  // namespace bootstrap
