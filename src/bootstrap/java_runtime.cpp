/*
 * Installs a Java runtime by turning its manifest into a folder tree. The manifest is read from
 * the Java home or found through the published index, and one walk over its entries then makes
 * folders and links at once and gathers files as download jobs. The jobs go through download_all,
 * and only afterwards are the executables marked, since permissions can be set only on files that
 * exist. The Java binary is looked for at the end, and the install fails without it.
 */
#include "bootstrap/java_runtime.hpp"

#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "bootstrap/download_hosts.hpp"
#include "bootstrap/download_workers.hpp"
#include "bootstrap/metadata_fetch.hpp"
#include "bootstrap/mojang_paths.hpp"
#include "bootstrap/runtime_links.hpp"
#include "game/java_location.hpp"
#include "pack/names.hpp"
#include "platform/system.hpp"
#include "storage/json.hpp"

namespace bootstrap {

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;

// A member of an object, or null when the value is no object or lacks it.
const JsonValue& member(const JsonValue& value, const std::string& key) {
  // Static, because the function returns a reference that must stay valid after the call. Null is
  // no object either, so nested calls such as member(member(a, "x"), "y") pass it through. A
  // member that is found is a reference into value and lives no longer than it.
  static const JsonValue null;
  if (!value.is_object()) return null;
  const auto found = value.find(key);
  return found == value.end() ? null : *found;
}

Status system_error(const std::error_code& error) {
  return std::unexpected(AppError::system(error));
}

Result<JsonValue> load_manifest(const HttpClient& client, const fs::path& cached,
                                std::string_view component, const PreparationConfig& config) {
  if (platform::is_regular_file_following_links(cached)) return read_json_file(cached);

  const std::string index_url = fmt::format("https://{}{}", kMetadataHost, kJavaRuntimeIndexPath);
  const std::string index_bytes = TRY(fetch_checked(client, index_url, kJavaRuntimeIndexCap));
  const JsonValue index = TRY(storage::parse_json(index_bytes));

  const JsonValue& releases =
      member(member(index, config.platform.java_runtime_platform), std::string(component));
  // The first release is the one used, and front() needs a non-empty array; a component that is
  // not listed for this platform ends here as null.
  if (!releases.is_array() || releases.empty()) {
    return fail(fmt::format("Mojang не публикует Java {} для этой версии {}.", component,
                            config.platform.os_display_name));
  }
  Download manifest{};
  TRY(storage::read_value(member(releases.front(), "manifest"), manifest));
  return load_or_download_json(client, cached, manifest);
}

// Makes a link entry, or keeps the link that is already there.
Status make_link(const fs::path& link, const std::string& target) {
  std::error_code error;
  // A missing entry is what a first install finds; it is no error here.
  const auto existing = fs::symlink_status(link, error);
  error.clear();
  if (fs::is_symlink(existing)) {
    // The link's own text is compared, not the file it leads to, so a correct link is kept even
    // while its target has not been downloaded.
    if (fs::read_symlink(link, error) == fs::path(target) && !error) return {};
    error.clear();
    fs::remove(link, error);
  } else if (fs::exists(existing) && !fs::is_directory(existing)) {
    // A plain file in the way is removed, but a real directory is not, and create_symlink then
    // reports the error.
    fs::remove(link, error);
  }
  if (error) return system_error(error);
  // The walk may reach a link before any entry has made its folder.
  fs::create_directories(link.parent_path(), error);
  if (error) return system_error(error);
  fs::create_symlink(target, link, error);
  if (error) return system_error(error);
  return {};
}

struct RuntimeLayout {
  std::vector<DownloadJob> jobs;
  std::vector<fs::path> executables;
};

// Walks the manifest's files in byte order of their paths: folders and links
// are made now, files become download jobs. Nothing is downloaded here.
Result<RuntimeLayout> lay_out_runtime(const JsonValue& files, const fs::path& java_home,
                                      const platform::Platform& platform) {
  const auto unsupported = [&] {
    return fail(fmt::format("Неподдерживаемый тип файла Java для {}.", platform.os_display_name));
  };
  RuntimeLinks links;
  // Links are gathered before the walk because link_stays_inside is given the whole map, including
  // links the walk has not reached yet.
  if (platform.java_runtime_links) {
    for (const auto& [path, entry] : files.items()) {
      const JsonValue& target = member(entry, "target");
      if (member(entry, "type") == "link" && target.is_string()) {
        links.emplace(path, target.get<std::string>());
      }
    }
  }

  RuntimeLayout layout;
  for (const auto& [path, entry] : files.items()) {
    const JsonValue& type = member(entry, "type");
    if (!type.is_string()) return unsupported();
    // On a platform without runtime links, a "link" entry counts as unsupported and ends the
    // install.
    const bool is_link = type == "link" && platform.java_runtime_links;
    if (type != "file" && type != "directory" && !is_link) return unsupported();

    // A path that join_relative_path refuses ends the walk before anything is made for it.
    const fs::path target = java_home / TRY(join_relative_path(path));

    if (type == "file") {
      Download raw{};
      TRY(storage::read_value(member(member(entry, "downloads"), "raw"), raw));
      // Address, size and digest are not judged here; download_all tests them before it reads or
      // fetches the file.
      layout.jobs.push_back({target, std::move(raw)});
      // A missing flag reads as null, which does not equal true, so such a file is not marked.
      if (member(entry, "executable") == true) layout.executables.push_back(target);
    } else if (type == "directory") {
      std::error_code error;
      fs::create_directories(target, error);
      if (error) return std::unexpected(AppError::system(error));
    } else {
      // A link whose target is no string was left out of the map, so contains stops it here and
      // the find below has an entry to return.
      if (!links.contains(path) || !link_stays_inside(links, path)) {
        return fail("Недопустимая ссылка в файлах Java.");
      }
      TRY(make_link(target, links.find(path)->second));
    }
  }
  return layout;
}

// The bits are added to those already set, so a file with mode 0644 becomes 0755. This runs on
// every install, also for files that needed no download, which restores bits lost since.
Status mark_executable(const std::vector<fs::path>& files) {
  for (const auto& file : files) {
    std::error_code error;
    fs::permissions(file,
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
    if (error) return system_error(error);
  }
  return {};
}

}  // namespace

Status install_java_runtime(const HttpClient& client, const fs::path& minecraft_dir,
                            std::string_view component, ProgressReporter& reporter,
                            const PreparationConfig& config) {
  // Tested before the component is used to build the path of the Java home.
  if (!pack::is_valid_version_id(component)) return fail("Некорректный компонент Java.");
  const fs::path java_home = game::java_home_path(minecraft_dir, component, config.platform);

  const JsonValue manifest =
      TRY(load_manifest(client, java_home / kCachedRuntimeManifestName, component, config));
  const JsonValue& files = member(manifest, "files");
  if (!files.is_object()) return fail("Отсутствует список файлов Java.");

  const RuntimeLayout layout = TRY(lay_out_runtime(files, java_home, config.platform));
  TRY(download_all(client, layout.jobs, reporter, "Скачиваем Java", config));
  TRY(mark_executable(layout.executables));

  if (!platform::is_regular_file_following_links(java_home / config.platform.java_home_relative)) {
    return fail("В комплекте отсутствует Java для Minecraft.");
  }
  return {};
}

}  // namespace bootstrap
