/*
 * Turns profile documents built in memory into JVM and game argument lists and compares them with
 * literal ones. make_launch_variables supplies the table of names and values, expand_templates
 * puts them into one argument, and build_launch_arguments applies the rules, chooses between the
 * legacy text and the current lists, and adds the quick play and logging arguments. The shared
 * variables are made for Windows, and the rules match it, so the results do not depend on the
 * machine. The logging test alone needs files on disk.
 */
#include "game/launch_arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minecraft_folder.hpp"
#include "platform/version.hpp"

namespace {

using storage::JsonValue;
using Strings = std::vector<std::string>;

// The nickname and the Minecraft folder vary; the rest is fixed so that the expected lists can be
// written out. The classpath arrives ready-made and its jars need not exist.
game::LaunchVariables variables_for(std::string nickname, const std::string& minecraft = "/mc") {
  return game::make_launch_variables(
      {
          .nickname = std::move(nickname),
          .profile_id = "fabric-1.21.1",
          .game_directory = "/inst/game",
          .minecraft = minecraft,
          .asset_index_id = "17",
          .natives_folder = "/inst/natives-abc123",
          .classpath = "/mc/libraries/a.jar;/mc/versions/1.21.1/1.21.1.jar",
      },
      platform::windows_x64());
}

TEST(OfflineIdentity, NameBasedUuidOfTheNickname) {
  EXPECT_EQ(game::offline_uuid("abc"), "3d5cec06bd1531fa982f5dac8c06f1c7");
  // Version 3 and the RFC 4122 variant for any name.
  for (std::string name : {"", "Steve", "Ник", "x y"}) {
    const std::string uuid = game::offline_uuid(name);
    ASSERT_EQ(uuid.size(), 32u);
    // The text has no dashes, so digit 12 holds the version and digit 16 the variant. The
    // variant's two top bits are 10, which leaves 8, 9, a or b. For "abc" above, digit 12 is 3 and
    // digit 16 is 9.
    EXPECT_EQ(uuid[12], '3') << name;
    EXPECT_NE(std::string("89ab").find(uuid[16]), std::string::npos) << name;
  }
}

TEST(LaunchVariables, TheTwentyValues) {
  const auto variables = variables_for("abc");
  // The whole map is compared, so a name added or removed in make_launch_variables fails here just
  // as a wrong value does.
  const game::LaunchVariables expected = {
      {"auth_player_name", "abc"},
      {"auth_uuid", "3d5cec06bd1531fa982f5dac8c06f1c7"},
      {"auth_access_token", "0"},
      {"auth_session", "0"},
      {"clientid", ""},
      {"auth_xuid", ""},
      {"user_type", "legacy"},
      {"user_properties", "{}"},
      {"version_name", "fabric-1.21.1"},
      {"version_type", "Torvish"},
      {"game_directory", "/inst/game"},
      {"assets_root", "/mc/assets"},
      {"assets_index_name", "17"},
      {"game_assets", "/mc/assets"},
      {"natives_directory", "/inst/natives-abc123"},
      {"launcher_name", "Torvish"},
      {"launcher_version", std::string(platform::kLauncherVersion)},
      {"classpath", "/mc/libraries/a.jar;/mc/versions/1.21.1/1.21.1.jar"},
      {"classpath_separator", ";"},
      {"library_directory", "/mc/libraries"},
  };
  EXPECT_EQ(variables, expected);
  // Empty inputs are enough here, since the separator follows from the system alone.
  EXPECT_EQ(game::make_launch_variables({}, platform::linux_x64()).at("classpath_separator"), ":");
  // Paths that are not valid Unicode reach the game with replacement characters.
  EXPECT_EQ(variables_for("abc", "/mc\xFF").at("assets_root"), "/mc\xEF\xBF\xBD/assets");
}

TEST(ExpandTemplates, PlaceholdersAndWhatIsNoPlaceholder) {
  // The nickname looks like a placeholder itself. One pass leaves "${version_name}" in the result;
  // a second one would turn it into "fabric-1.21.1".
  const auto variables = variables_for("${version_name}");
  struct Case {
    const char* argument;
    const char* expanded;
  };
  // Text without a complete "${name}" is kept as it stands and is no error. After the empty "${}"
  // the scan goes on, so the launcher name following it is still filled in.
  const Case cases[] = {
      {"--username", "--username"},
      {"${auth_player_name}", "${version_name}"},  // values are never scanned again
      {"-Dx=${natives_directory}/y", "-Dx=/inst/natives-abc123/y"},
      {"${version_name}${version_type}", "fabric-1.21.1Torvish"},
      {"${}", "${}"},
      {"a${version_name", "a${version_name"},
      {"$version_name", "$version_name"},
      {"${}${launcher_name}", "${}Torvish"},
  };
  for (const auto& c : cases) {
    auto expanded = game::expand_templates(c.argument, game::placeholder_pattern(), variables);
    ASSERT_TRUE(expanded) << c.argument << ": " << expanded.error().whole();
    EXPECT_EQ(*expanded, c.expanded) << c.argument;
  }
}

// One unknown name fails the whole argument, even after a known one was found. With "${foo}${bar}"
// the leftmost name is the one reported.
TEST(ExpandTemplates, AnUnknownNameFails) {
  const auto variables = variables_for("abc");
  for (const char* argument : {"${foo}", "${version_name} ${foo}", "${foo}${bar}"}) {
    auto expanded = game::expand_templates(argument, game::placeholder_pattern(), variables);
    ASSERT_FALSE(expanded) << argument;
    EXPECT_EQ(expanded.error().whole(), "Профиль использует неизвестный аргумент: foo");
  }
}

// Documents are given root first and get the ids p0, p1 and so on, in the order a VersionChain
// keeps.
game::VersionChain chain_of(std::initializer_list<JsonValue> documents) {
  game::VersionChain chain;
  int i = 0;
  for (const auto& document : documents) chain.push_back({"p" + std::to_string(i++), document});
  return chain;
}

// The feature rule keeps this element out of the ordinary list, but its presence tells
// quick_play_world that the profile offers the option. Its placeholder is not among the launch
// variables, so expanding it with them would fail as an unknown argument.
const JsonValue kQuickPlayElement = {
    {"rules", {{{"action", "allow"}, {"features", {{"is_quick_play_singleplayer", true}}}}}},
    {"value", {"--quickPlaySingleplayer", "${quickPlaySingleplayer}"}}};

// Mixes plain texts with elements under rules, whose "value" may be one text or a list. The number
// 7 inside the Windows list checks that entries that are not text are skipped without an error.
const JsonValue kModernRoot = {
    {"arguments",
     {{"game",
       {"--username",
        "${auth_player_name}",
        "--version",
        "${version_name}",
        {{"rules", {{{"action", "allow"}, {"features", {{"is_demo_user", true}}}}}},
         {"value", "--demo"}},
        kQuickPlayElement}},
      {"jvm",
       {{{"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}},
         {"value", {"-XstartOnFirstThread"}}},
        {{"rules", {{{"action", "allow"}, {"os", {{"name", "windows"}}}}}},
         {"value", {"-Dos.name=Windows 10", 7, "-Dos.version=10.0"}}},
        "-Djava.library.path=${natives_directory}",
        "-cp",
        "${classpath}"}}}}};

// The root's arguments come before the child's in both lists. For jvm the osx element falls out,
// the Windows one gives two texts without the 7, three plain texts follow and "-Dfabric=1" ends
// the list. In the game list the demo and quick play elements are gone, since their features are
// not on.
TEST(LaunchArguments, CurrentProfileRootFirstWithRulesApplied) {
  const auto chain =
      chain_of({kModernRoot, {{"arguments", {{"jvm", {"-Dfabric=1"}}, {"game", {"--fabric"}}}}}});
  game::VersionRules rules(platform::windows_x64());
  auto arguments =
      game::build_launch_arguments(chain, variables_for("abc"), "/mc", std::nullopt, rules);
  ASSERT_TRUE(arguments) << arguments.error().whole();
  EXPECT_EQ(arguments->jvm,
            (Strings{"-Dos.name=Windows 10", "-Dos.version=10.0",
                     "-Djava.library.path=/inst/natives-abc123", "-cp",
                     "/mc/libraries/a.jar;/mc/versions/1.21.1/1.21.1.jar", "-Dfabric=1"}));
  EXPECT_EQ(arguments->game,
            (Strings{"--username", "abc", "--version", "fabric-1.21.1", "--fabric"}));
}

// The legacy text is split at runs of spaces, tabs and line breaks, and the blanks at both ends
// make no empty arguments. It wins over the child's "game" list, so "--ignored" is absent. No
// profile has a "jvm" list, so four default arguments are used.
TEST(LaunchArguments, LegacyTextReplacesTheGameListAndJvmFallsBack) {
  const auto chain = chain_of(
      {{{"minecraftArguments", "  --username ${auth_player_name}\t\t--session\n${auth_session}  "}},
       {{"arguments", {{"game", {"--ignored"}}}}}});
  game::VersionRules rules(platform::windows_x64());
  auto arguments =
      game::build_launch_arguments(chain, variables_for("abc"), "/mc", std::nullopt, rules);
  ASSERT_TRUE(arguments) << arguments.error().whole();
  EXPECT_EQ(arguments->game, (Strings{"--username", "abc", "--session", "0"}));
  EXPECT_EQ(arguments->jvm, (Strings{"-Djava.library.path=/inst/natives-abc123",
                                     "-Dminecraft.launcher.brand=Torvish", "-cp",
                                     "/mc/libraries/a.jar;/mc/versions/1.21.1/1.21.1.jar"}));

  const auto unknown = chain_of({{{"minecraftArguments", "--x ${nope}"}}});
  auto failed =
      game::build_launch_arguments(unknown, variables_for("abc"), "/mc", std::nullopt, rules);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().whole(), "Профиль использует неизвестный аргумент: nope");
}

TEST(LaunchArguments, QuickPlayIsAddedOnlyWithAWorldAndAnOfferingProfile) {
  const auto offering = chain_of({kModernRoot});
  const auto silent = chain_of({{{"arguments", {{"game", {"--username", "x"}}}}}});
  // Names the option as a single text, without the list that also holds the world's placeholder,
  // and that does not count as an offer.
  const auto single_text_value =
      chain_of({{{"arguments", {{"game", {"x", {{"value", "--quickPlaySingleplayer"}}}}}}}});
  EXPECT_EQ(game::quick_play_world("world", offering), "world");
  EXPECT_EQ(game::quick_play_world(std::nullopt, offering), std::nullopt);
  EXPECT_EQ(game::quick_play_world("world", silent), std::nullopt);
  EXPECT_EQ(game::quick_play_world("world", single_text_value), std::nullopt);

  game::VersionRules rules(platform::windows_x64());
  // The world is added as a separate argument after its option, so the space in "My World" does
  // not split it. It is not inserted through the profile's placeholder.
  auto arguments =
      game::build_launch_arguments(offering, variables_for("abc"), "/mc", "My World", rules);
  ASSERT_TRUE(arguments);
  EXPECT_EQ(arguments->game, (Strings{"--username", "abc", "--version", "fabric-1.21.1",
                                      "--quickPlaySingleplayer", "My World"}));
}

// The list is not empty in the document, but its one element is for osx and the rules are for
// Windows. The check therefore has to look at what is left after the rules, and the world passed
// in does not make up for it.
TEST(LaunchArguments, NoGameArgumentsLeftIsAnError) {
  const auto chain = chain_of({{{"arguments",
                                 {{"game",
                                   {{{"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}},
                                     {"value", "--mac"}}}}}}}});
  game::VersionRules rules(platform::windows_x64());
  auto arguments = game::build_launch_arguments(chain, variables_for("abc"), "/mc", "world", rules);
  ASSERT_FALSE(arguments);
  EXPECT_EQ(arguments.error().whole(), "Версия не содержит современные аргументы запуска.");
}

TEST(LaunchArguments, LoggingArgumentOnlyWhenItsConfigurationIsInPlace) {
  game_test::MinecraftFolder folder;
  test_support::write_file(folder / "assets" / "log_configs" / "client-1.12.xml", "<xml/>");
  // Builds a child document with nothing but the logging member, so the id is what differs between
  // the cases.
  const auto logging = [](const std::string& id) {
    return JsonValue{
        {"logging",
         {{"client",
           {{"argument", "-Dlog4j.configurationFile=${path}"}, {"file", {{"id", id}}}}}}}};
  };
  const auto config = (folder / "assets" / "log_configs" / "client-1.12.xml").string();
  struct Case {
    const char* id;
    Strings extra;
  };
  // A configuration that is not there, or an id that is not a plain file name, leaves the argument
  // out while the launch arguments are still built.
  const Case cases[] = {
      {"client-1.12.xml", {"-Dlog4j.configurationFile=" + config}},
      {"missing.xml", {}},
      {"../client-1.12.xml", {}},
  };
  for (const auto& c : cases) {
    const auto chain = chain_of({{{"minecraftArguments", "--demo"}}, logging(c.id)});
    game::VersionRules rules(platform::windows_x64());
    auto arguments = game::build_launch_arguments(chain, variables_for("abc"), folder.path(),
                                                  std::nullopt, rules);
    ASSERT_TRUE(arguments) << c.id;
    // Skips the default JVM arguments, used because the chain has no "jvm" list: library path,
    // brand, "-cp" and the classpath. The offset has to follow if the number of defaults changes.
    const Strings extra(arguments->jvm.begin() + 4, arguments->jvm.end());
    EXPECT_EQ(extra, c.extra) << c.id;
  }
}

}  // namespace
