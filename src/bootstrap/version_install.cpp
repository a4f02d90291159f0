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
  if (!pack::is_valid_version_id(id.minecraft_version)) {
    return fail("Недопустимая версия Minecraft.");
  }
  const cloud::HttpClient client =
      cloud::http_agent_with_timeout(kVersionInstallTimeoutSeconds, config.agent);
  const platform::Platform& system = config.preparation.platform;

  reporter.status("Проверяем файлы Minecraft");
  auto version = load_version_json(client, minecraft, id.minecraft_version);
  if (!version) return std::unexpected(version.error());
  auto jobs = version_file_jobs(client, minecraft, id.minecraft_version, *version, system);
  if (!jobs) return std::unexpected(jobs.error());
  if (auto fetched = download_all(client, *jobs, reporter, "Скачиваем Minecraft и ресурсы",
                                  config.preparation);
      !fetched) {
    return std::unexpected(fetched.error());
  }

  const std::string* component = game::text_at(*version, {"javaVersion", "component"});
  if (component == nullptr) return fail("Профиль Minecraft не указал среду Java.");
  reporter.report("Проверяем файлы Java", std::nullopt);
  if (auto runtime =
          install_java_runtime(client, minecraft, *component, reporter, config.preparation);
      !runtime) {
    return std::unexpected(runtime.error());
  }

  switch (id.loader) {
    case LoaderKind::forge:
      reporter.report("Подготавливаем Forge", std::nullopt);
      return install_forge(client, minecraft, id.minecraft_version, id.loader_version, *component,
                           config.forge, system);
    case LoaderKind::fabric:
      return skin_install::install_fabric_loader(client, minecraft, id.minecraft_version,
                                                 id.loader_version, config.fabric);
    case LoaderKind::none:
      break;
  }
  return id.minecraft_version;
}

}  // namespace bootstrap
