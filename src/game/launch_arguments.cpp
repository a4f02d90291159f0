/*
 * Builds the JVM and game argument lists of a launch. make_launch_variables fixes the values,
 * collect_arguments walks the profiles' lists and has their texts expanded, and
 * build_launch_arguments combines the results with the older one-text form, default JVM arguments,
 * logging and quick play. The order of those last steps matters, because some of them test whether
 * a list is still empty. A placeholder with an unknown name fails the whole build.
 */
#include "game/launch_arguments.hpp"

#include <fmt/format.h>
#include <re2/re2.h>

#include "game/profile_members.hpp"
#include "game/replace_text.hpp"
#include "game/rules.hpp"
#include "pack/names.hpp"
#include "platform/system.hpp"
#include "platform/utf8_text.hpp"

namespace game {

namespace {

using storage::JsonValue;

// The fallback is static because a reference is returned and must outlive the call.
const std::string& variable(const LaunchVariables& variables, std::string_view name) {
  static const std::string empty;
  auto found = variables.find(name);
  return found == variables.end() ? empty : found->second;
}

// The array `list_name` of the profile's "arguments" object, or null.
const JsonValue* argument_list(const JsonValue& document, std::string_view list_name) {
  const JsonValue* list = member_at(document, {"arguments", list_name});
  return list != nullptr && list->is_array() ? list : nullptr;
}

Status append_expanded(std::vector<std::string>& out, const std::string& argument,
                       const LaunchVariables& variables) {
  out.push_back(TRY(expand_templates(argument, placeholder_pattern(), variables)));
  return {};
}

// Plain text is taken without asking the rules. An object must pass them, and its "value" may be
// one text or an array, whose non-text items are skipped; other shapes add nothing and are no
// error.
Status append_element(std::vector<std::string>& out, const JsonValue& element,
                      const LaunchVariables& variables, VersionRules& rules) {
  if (element.is_string()) return append_expanded(out, element.get<std::string>(), variables);
  if (!rules.allow(element) || !element.is_object()) return {};
  auto value = element.find("value");
  if (value == element.end()) return {};
  if (value->is_string()) return append_expanded(out, value->get<std::string>(), variables);
  if (!value->is_array()) return {};
  for (const auto& item : *value) {
    if (!item.is_string()) continue;
    TRY(append_expanded(out, item.get<std::string>(), variables));
  }
  return {};
}

std::vector<std::string> split_at_ascii_white_space(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\f\r";
  std::vector<std::string> pieces;
  std::size_t at = text.find_first_not_of(kWhiteSpace);
  while (at != std::string_view::npos) {
    const std::size_t end = text.find_first_of(kWhiteSpace, at);
    pieces.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    // When a piece reaches the end of the text, `end` is npos and the search from there finds
    // nothing, which ends the loop. The text " a  b " gives "a" and "b".
    at = text.find_first_not_of(kWhiteSpace, end);
  }
  return pieces;
}

// The logging configuration's JVM argument, when the profile names a
// configuration file that is in place.
std::optional<std::string> logging_argument(const VersionChain& chain,
                                            const std::filesystem::path& minecraft) {
  const JsonValue* logging = nearest_value(chain, "logging");
  if (logging == nullptr) return std::nullopt;
  const std::string* argument = text_at(*logging, {"client", "argument"});
  const std::string* id = text_at(*logging, {"client", "file", "id"});
  // The id becomes a file name, so it must pass the check before the path is built. Without a
  // usable id or argument the launch goes on with no logging argument.
  if (argument == nullptr || id == nullptr || !pack::is_safe_file_name(*id)) return std::nullopt;
  const auto config = minecraft / "assets" / "log_configs" / *id;
  if (!platform::is_regular_file_following_links(config)) return std::nullopt;
  // Just ${path} is replaced here. The text does not go through expand_templates, which would fail
  // on "path" because make_launch_variables defines no such name.
  return replace_all(*argument, "${path}", platform::path_text_lossy(config));
}

// The rules are not asked: the flag counts as a list element or inside a "value" array, even one
// that the rules would refuse. A "value" that is a single text is not looked at.
bool offers_quick_play(const JsonValue& document) {
  const JsonValue* list = argument_list(document, "game");
  if (list == nullptr) return false;
  const JsonValue flag = "--quickPlaySingleplayer";
  for (const auto& element : *list) {
    if (element == flag) return true;
    if (!element.is_object()) continue;
    auto value = element.find("value");
    if (value == element.end() || !value->is_array()) continue;
    for (const auto& item : *value) {
      if (item == flag) return true;
    }
  }
  return false;
}

}  // namespace

LaunchVariables make_launch_variables(const LaunchVariableSources& sources,
                                      const platform::Platform& system) {
  const std::string assets = platform::path_text_lossy(sources.minecraft / "assets");
  return LaunchVariables{
      {"auth_player_name", sources.nickname},
      {"auth_uuid", offline_uuid(sources.nickname)},
      {"auth_access_token", "0"},
      {"auth_session", "0"},
      {"clientid", ""},
      {"auth_xuid", ""},
      {"user_type", "legacy"},
      {"user_properties", "{}"},
      {"version_name", sources.profile_id},
      {"version_type", std::string(kLauncherName)},
      {"game_directory", platform::path_text_lossy(sources.game_directory)},
      {"assets_root", assets},
      {"assets_index_name", sources.asset_index_id},
      {"game_assets", assets},
      {"natives_directory", platform::path_text_lossy(sources.natives_folder)},
      {"launcher_name", std::string(kLauncherName)},
      {"launcher_version", std::string(kLauncherVersion)},
      {"classpath", platform::to_utf8_lossy(sources.classpath)},
      {"classpath_separator", std::string(1, system.path_list_separator)},
      {"library_directory", platform::path_text_lossy(sources.minecraft / "libraries")},
  };
}

// Compiled at the first call and shared afterwards. "${}" and an unclosed "${" do not match, so
// they stay in the text as they are.
const re2::RE2& placeholder_pattern() {
  // Byte-wise (Latin-1), so that any byte sequence inside the braces is a name.
  static const re2::RE2 pattern = [] {
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    return re2::RE2(R"(\$\{([^}]+)\})", options);
  }();
  return pattern;
}

// Works in two passes: the placeholders are all found and looked up first, then the text is copied
// with the values put in. Inserted values are not searched again, so a "${" within one stays
// literal. The pattern's first group must hold the name. For "-Dx=${a}/b" with a = "v" the one
// match runs from 4 to 8, and the result is "-Dx=v/b".
Result<std::string> expand_templates(std::string_view argument, const re2::RE2& pattern,
                                     const LaunchVariables& variables) {
  struct Match {
    std::size_t start;
    std::size_t end;
    const std::string* value;
  };
  std::vector<Match> matches;
  const re2::StringPiece text(argument.data(), argument.size());
  re2::StringPiece groups[2];
  for (std::size_t at = 0; at <= text.size() &&
                           pattern.Match(text, at, text.size(), re2::RE2::UNANCHORED, groups, 2);) {
    const std::string_view name(groups[1].data(), groups[1].size());
    auto found = variables.find(name);
    if (found == variables.end()) {
      return fail(fmt::format("Профиль использует неизвестный аргумент: {}", name));
    }
    const auto start = static_cast<std::size_t>(groups[0].data() - text.data());
    matches.push_back({start, start + groups[0].size(), &found->second});
    at = start + groups[0].size();
  }
  std::string out;
  std::size_t copied = 0;
  for (const auto& match : matches) {
    out.append(argument.substr(copied, match.start - copied));
    out.append(*match.value);
    copied = match.end;
  }
  out.append(argument.substr(copied));
  return out;
}

Result<std::vector<std::string>> collect_arguments(const VersionChain& chain,
                                                   std::string_view list_name,
                                                   const LaunchVariables& variables,
                                                   VersionRules& rules) {
  std::vector<std::string> out;
  // Front to back, so the root's arguments come before those of the profiles built on it.
  for (const auto& profile : chain) {
    const JsonValue* list = argument_list(profile.document, list_name);
    if (list == nullptr) continue;
    for (const auto& element : *list) {
      TRY(append_element(out, element, variables, rules));
    }
  }
  return out;
}

// The world is passed on when at least one profile of the chain offers the flag; otherwise the
// game would get an argument its version does not declare.
std::optional<std::string> quick_play_world(const std::optional<std::string>& world,
                                            const VersionChain& chain) {
  if (!world) return std::nullopt;
  for (const auto& profile : chain) {
    if (offers_quick_play(profile.document)) return world;
  }
  return std::nullopt;
}

Result<LaunchArguments> build_launch_arguments(const VersionChain& chain,
                                               const LaunchVariables& variables,
                                               const std::filesystem::path& minecraft,
                                               const std::optional<std::string>& world,
                                               VersionRules& rules) {
  LaunchArguments out;
  out.jvm = TRY(collect_arguments(chain, "jvm", variables, rules));
  out.game = TRY(collect_arguments(chain, "game", variables, rules));

  // Older profiles give all game arguments in one text, which then wins.
  const JsonValue* legacy = nearest_value(chain, "minecraftArguments");
  if (legacy != nullptr && legacy->is_string()) {
    // Whatever the "game" lists gave is dropped, so the two forms never mix.
    out.game.clear();
    // The text is split before it is expanded, so a value with spaces, such as a game directory,
    // stays one argument.
    for (const auto& piece : split_at_ascii_white_space(legacy->get_ref<const std::string&>())) {
      TRY(append_expanded(out.game, piece, variables));
    }
  }
  // Without JVM arguments in the chain, Java would get neither the classpath nor the natives
  // folder. This test must precede the logging argument, which would make the list non-empty and
  // so suppress the defaults.
  if (out.jvm.empty()) {
    out.jvm = {fmt::format("-Djava.library.path={}", variable(variables, "natives_directory")),
               fmt::format("-Dminecraft.launcher.brand={}", kLauncherName), "-cp",
               variable(variables, "classpath")};
  }
  if (auto logging = logging_argument(chain, minecraft)) out.jvm.push_back(std::move(*logging));
  if (auto quick_play = quick_play_world(world, chain)) {
    // The flag and the world are added as two arguments after expansion, so a "${" in a world's
    // folder name is kept as text.
    out.game.push_back("--quickPlaySingleplayer");
    out.game.push_back(std::move(*quick_play));
  }
  if (out.game.empty()) return fail("Версия не содержит современные аргументы запуска.");
  return out;
}

}  // namespace game
