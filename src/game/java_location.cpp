/*
 * Picks the Java executable from three sources in order: an absolute path in the settings, the
 * version's own runtime, then PATH. An absolute path is final, so a missing file there is an error
 * and not a reason to look further. The two searches return nothing when they find no file, which
 * lets find_java go on to the next source or to its closing error. A candidate counts when it is a
 * regular file, with links followed.
 */
#include "game/java_location.hpp"

#include <fmt/format.h>

#include "game/path_list.hpp"
#include "game/profile_members.hpp"
#include "pack/names.hpp"

namespace game {

std::filesystem::path java_home_path(const std::filesystem::path& minecraft,
                                     std::string_view component,
                                     const platform::Platform& system) {
  return minecraft / "runtime" / component / system.java_runtime_platform / component;
}

namespace {

// The named Java in the runtime the version asks for.
std::optional<std::filesystem::path> runtime_java(const VersionChain& chain,
                                                  const std::filesystem::path& minecraft,
                                                  const std::filesystem::path& java_name,
                                                  const platform::Platform& system) {
  const storage::JsonValue* java_version = nearest_value(chain, "javaVersion");
  const std::string* component =
      java_version != nullptr ? text_at(*java_version, {"component"}) : nullptr;
  // The component becomes a folder name in the path, so it must pass the same test as a version
  // id. A refused or absent one is no error and just leads on to PATH.
  if (component == nullptr || !pack::is_valid_version_id(*component)) return std::nullopt;
  const std::string& name = *component;
  auto candidate = java_home_path(minecraft, name, system) / "bin" / java_name;
  if (!platform::is_regular_file_following_links(candidate)) return std::nullopt;
  return candidate;
}

std::optional<std::filesystem::path> java_on_search_path(const std::filesystem::path& java_name,
                                                         const platform::Platform& system,
                                                         const platform::Environment& environment) {
  const std::string search_path = environment.get("PATH").value_or("");
  for (const auto& folder : split_path_list(search_path, system)) {
    // The absolute-path test is made on the joined path: on Linux the folder "bin" gives
    // "bin/java", which is skipped, while "/usr/bin" gives "/usr/bin/java", which is looked up.
    auto candidate = std::filesystem::path(folder) / java_name;
    // A relative entry would make the game's Java depend on the current folder.
    if (!platform::is_absolute_path(system.path_rules, candidate.native())) continue;
    if (platform::is_regular_file_following_links(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

Result<std::filesystem::path> find_java(const VersionChain& chain,
                                        const std::filesystem::path& minecraft,
                                        const std::filesystem::path& java,
                                        const platform::Platform& system,
                                        const platform::Environment& environment) {
  if (platform::is_absolute_path(system.path_rules, java.native())) {
    if (!platform::is_regular_file_following_links(java)) {
      return fail(fmt::format("Файл Java не найден. Укажите {} в настройках.", system.java_files_text));
    }
    return java;
  }
  // From here on `java` is not absolute and is joined unchanged to the folders searched.
  if (auto found = runtime_java(chain, minecraft, java, system)) return *found;
  if (auto found = java_on_search_path(java, system, environment)) return *found;
  return fail(fmt::format("Java не найдена. Укажите {} в настройках.", system.java_files_text));
}

}  // namespace game
