/*
 * Turns the libraries of a version chain into one path-list text. collect_classpath feeds the
 * library elements to a ClasspathWalk, which filters them by rules, drops repeated keys, checks
 * their files and unpacks their natives; the client jar is then checked and appended last, except
 * for the bootstrap launcher. Entries keep the order in which they were met. The first failure
 * ends the walk, and natives unpacked before it are left for the caller to drop.
 */
#include "game/classpath.hpp"

#include <fmt/format.h>

#include <set>
#include <vector>

#include "game/library_paths.hpp"
#include "game/natives.hpp"
#include "game/path_list.hpp"
#include "game/profile_members.hpp"
#include "game/replace_text.hpp"
#include "game/rules.hpp"
#include "pack/names.hpp"
#include "platform/system.hpp"

namespace game {

namespace {

using storage::JsonValue;

class ClasspathWalk {
 public:
  ClasspathWalk(const std::filesystem::path& minecraft, const std::filesystem::path& natives_folder,
                const platform::Platform& system, VersionRules& rules)
      : libraries_(minecraft / "libraries"),
        natives_folder_(natives_folder),
        system_(system),
        rules_(rules) {}

  Status add_library(const JsonValue& element) {
    if (!rules_.allow(element)) return {};
    const std::string* name = text_at(element, {"name"});
    if (name == nullptr) return fail("В профиле есть библиотека без имени.");
    const LibraryPath library = TRY(library_path(*name));
    // The first element with a key wins. The rules were asked before this, so a refused library
    // does not claim its key and an allowed one farther on still counts.
    if (!seen_keys_.insert(library.key).second) return {};

    const auto entry = TRY(classpath_entry(element, library.relative));
    // Having no entry is not an error: a library may carry natives alone, and those are still
    // extracted below.
    if (entry) {
      const auto file = libraries_ / *entry;
      if (!platform::is_regular_file_following_links(file)) {
        return fail(fmt::format("Отсутствует библиотека Minecraft: {}", *name));
      }
      entries_.push_back(file.native());
    }
    return extract_library_natives(element);
  }

  void add_file(const std::filesystem::path& file) { entries_.push_back(file.native()); }

  Result<std::string> joined() const {
    auto text = join_path_list(entries_, system_);
    if (!text) return fail("Не удалось собрать classpath Minecraft.");
    return *text;
  }

 private:
  // The artifact's own path, the Maven path when the element names no
  // downloads at all, and nothing when its downloads hold no artifact path.
  static Result<std::optional<std::filesystem::path>> classpath_entry(
      const JsonValue& element, const std::filesystem::path& maven_path) {
    if (const std::string* path = text_at(element, {"downloads", "artifact", "path"})) {
      // The path comes from the profile, so it has to pass check_library_path before it is joined
      // to the libraries folder.
      return std::optional(TRY(check_library_path(*path)));
    }
    const JsonValue* downloads = member_at(element, {"downloads"});
    if (downloads == nullptr || downloads->is_null()) return std::optional(maven_path);
    return std::optional<std::filesystem::path>();
  }

  Status extract_library_natives(const JsonValue& element) {
    const std::string* natives = text_at(element, {"natives", system_.natives_key});
    if (natives == nullptr) return {};
    // With a natives_arch of "64", for example, "natives-windows-${arch}" becomes
    // "natives-windows-64", the key looked up under "classifiers".
    const std::string classifier = replace_all(*natives, "${arch}", system_.natives_arch);
    const std::string* path = text_at(element, {"downloads", "classifiers", classifier, "path"});
    if (path == nullptr) return fail("В профиле отсутствует файл системной библиотеки.");
    return extract_natives(libraries_ / TRY(check_library_path(*path)), natives_folder_, system_);
  }

  std::filesystem::path libraries_;
  // The natives folder, the system and the rules are held by reference and must outlive the walk.
  const std::filesystem::path& natives_folder_;
  const platform::Platform& system_;
  VersionRules& rules_;
  std::set<std::string> seen_keys_;
  std::vector<std::string> entries_;
};

}  // namespace

Result<std::string> collect_classpath(const VersionChain& chain,
                                      const std::filesystem::path& minecraft,
                                      const std::filesystem::path& natives_folder,
                                      const platform::Platform& system, VersionRules& rules) {
  ClasspathWalk walk(minecraft, natives_folder, system, rules);
  // The chain has its root at the front, so going backwards meets the requested profile first and
  // lets its library versions beat inherited ones.
  for (auto profile = chain.rbegin(); profile != chain.rend(); ++profile) {
    const JsonValue* libraries = member_at(profile->document, {"libraries"});
    if (libraries == nullptr || !libraries->is_array()) continue;
    for (const auto& element : *libraries) {
      TRY(walk.add_library(element));
    }
  }

  const JsonValue* jar_value = nearest_value(chain, "jar");
  // Without a text "jar" the root profile's id names the client; the empty() test keeps front()
  // from being called on an empty chain.
  const std::string jar = jar_value != nullptr && jar_value->is_string()
                              ? jar_value->get<std::string>()
                              : (chain.empty() ? std::string() : chain.front().id);
  if (!pack::is_valid_version_id(jar)) return fail("Некорректное имя клиента Minecraft.");
  const auto client = version_file(minecraft, jar, "jar");
  // The jar must be in place even when it is left off the classpath below.
  if (!platform::is_regular_file_following_links(client)) {
    return fail(fmt::format("Файл клиента {}.jar отсутствует в каталоге Minecraft.", jar));
  }
  const JsonValue* main_class = nearest_value(chain, "mainClass");
  const bool bootstrap_launcher =
      main_class != nullptr && main_class->is_string() &&
      main_class->get_ref<const std::string&>() == kBootstrapLauncherClass;
  if (!bootstrap_launcher) walk.add_file(client);
  return walk.joined();
}

}  // namespace game
