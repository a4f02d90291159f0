/*
 * Prepares and starts one game process. launch_game loads the version chain, creates the natives
 * folder and lets the classpath walk fill it; the classpath and the natives path then feed the
 * variables with which the argument lists are expanded. The log is opened after all of this, so a
 * failure in the preparation leaves the previous log as it was. A failing step returns its error
 * at once and the local NativesFolder goes with it; on success it moves into the LaunchedGame
 * together with the process.
 */
#include "game/launch.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "game/classpath.hpp"
#include "game/java_location.hpp"
#include "game/launch_arguments.hpp"
#include "game/profile_members.hpp"
#include "game/version_chain.hpp"
#include "pack/names.hpp"
#include "platform/open_file.hpp"

namespace game {

namespace {

// An empty piece is refused, so a class name with a leading, trailing or doubled dot fails.
bool is_java_identifier_piece(std::string_view piece) {
  return !piece.empty() && std::all_of(piece.begin(), piece.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
  });
}

// Dotted Java class name made of ASCII identifier pieces.
Result<std::string> main_class_of(const VersionChain& chain) {
  const storage::JsonValue* value = nearest_value(chain, "mainClass");
  if (value == nullptr || !value->is_string()) {
    return fail("В профиле отсутствует главный класс Minecraft.");
  }
  const std::string& name = value->get_ref<const std::string&>();
  // For "net.Main" the first round finds the dot at 3 and checks "net"; the second starts at 4,
  // finds no dot, checks "Main" and returns the whole name.
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = name.find('.', start);
    const std::string_view piece =
        std::string_view(name).substr(start, dot == std::string::npos ? dot : dot - start);
    if (!is_java_identifier_piece(piece)) return fail("Недопустимый главный класс Minecraft.");
    if (dot == std::string::npos) return name;
    start = dot + 1;
  }
}

Result<std::string> asset_index_of(const VersionChain& chain,
                                   const std::filesystem::path& minecraft) {
  const storage::JsonValue* index = nearest_value(chain, "assetIndex");
  const std::string* id = index != nullptr ? text_at(*index, {"id"}) : nullptr;
  if (id == nullptr) {
    return fail("В версии отсутствует индекс ресурсов. Нужен современный профиль Minecraft Java.");
  }
  const std::string& name = *id;
  // The id becomes part of a file name, so it is checked before the path is built.
  if (!pack::is_valid_version_id(name)) return fail("Недопустимый индекс ресурсов.");
  const auto file = minecraft / "assets" / "indexes" / fmt::format("{}.json", name);
  if (!platform::is_regular_file_following_links(file)) {
    return fail(fmt::format("Индекс ресурсов {} отсутствует в каталоге Minecraft.", name));
  }
  return name;
}

// The folder the game directory lies in, which receives the natives folder.
std::optional<std::filesystem::path> parent_folder(std::filesystem::path folder) {
  // For "/a/b/" this step leaves "/a/b", whose parent is "/a"; without it the result would be
  // "/a/b" itself. A bare "game" has an empty parent and gives nothing.
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
  if (!folder.has_relative_path()) return std::nullopt;       // the root or nothing
  auto parent = folder.parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

}  // namespace

Result<LaunchedGame> launch_game(const std::filesystem::path& data_folder,
                                 const LaunchTarget& target, const settings::Settings& settings,
                                 std::string_view nickname, const platform::Platform& system,
                                 const platform::Environment& environment) {
  const VersionChain chain = TRY(load_version_chain(settings.minecraft, target.profile_id));

  std::error_code error;
  // With an error code status() does not throw on a file system error; a folder that is missing or
  // cannot be examined just fails the directory test.
  if (!std::filesystem::is_directory(std::filesystem::status(target.game_directory, error))) {
    return fail("Каталог установленной сборки отсутствует.");
  }
  auto instance = parent_folder(target.game_directory);
  if (!instance) return fail("Отсутствует папка сборки.");

  // From here on a failure drops the natives folder with what was extracted.
  NativesFolder natives = TRY(NativesFolder::create_in(*instance));

  // One set of compiled rule patterns for the whole chain.
  VersionRules rules(system);
  // Has to come before the variables are made: it fills the natives folder and yields the text for
  // ${classpath}.
  const std::string classpath =
      TRY(collect_classpath(chain, settings.minecraft, natives.path(), system, rules));
  const auto java = TRY(find_java(chain, settings.minecraft, settings.java, system, environment));
  const std::string asset_index = TRY(asset_index_of(chain, settings.minecraft));

  const LaunchVariables variables = make_launch_variables(
      LaunchVariableSources{
          .nickname = std::string(nickname),
          .profile_id = target.profile_id,
          .game_directory = target.game_directory,
          .minecraft = settings.minecraft,
          .asset_index_id = asset_index,
          .natives_folder = natives.path(),
          .classpath = classpath,
      },
      system);
  const LaunchArguments arguments =
      TRY(build_launch_arguments(chain, variables, settings.minecraft, target.world, rules));
  const std::string main_class = TRY(main_class_of(chain));

  auto log = platform::OpenFile::create_or_truncate(data_folder / kGameLogName);
  if (!log) return std::unexpected(AppError::system(log.error()));

  // The options point at the log, so it must stay open until start() has returned.
  platform::ProcessOptions options{
      .program = java,
      .arguments = {fmt::format("-Xmx{}M", settings.memory)},
      .working_folder = target.game_directory,
      .output = &*log,
  };
  // Java takes its own options before the main class and hands everything after it to the game, so
  // the order is fixed: memory, JVM arguments, class, game arguments.
  auto& argv = options.arguments;
  argv.insert(argv.end(), arguments.jvm.begin(), arguments.jvm.end());
  argv.push_back(main_class);
  argv.insert(argv.end(), arguments.game.begin(), arguments.game.end());
  platform::ChildProcess child =
      TRY_CONTEXT("Не удалось запустить Java. Проверьте файл Java в настройках.",
                  platform::ChildProcess::start(options));
  // The log's descriptor closes here; the game holds its own copies.
  return LaunchedGame(std::move(child), std::move(natives));
}

}  // namespace game
