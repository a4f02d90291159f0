/*
 * Launches a small Java class through game::launch_game and reads back what it recorded about its
 * own start. The class is compiled once for the suite; SetUp then lays out the jars, asset index,
 * profiles and settings, and launch() passes them on with the data folder and nickname. The
 * returned object holds the process and the natives folder, so tests wait for the process before
 * reading the log or the record, and release the object to see the folder removed. Failing
 * launches must leave no natives folder behind. A working "java" on PATH is required.
 */
#include "game/launch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/launch_arguments.hpp"
#include "minecraft_folder.hpp"
#include "support/java_classes.hpp"
#include "support/recording_game.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using game_test::MinecraftFolder;
using storage::JsonValue;

// An installed version "demo-1.0" (and "waiting-1.0" on top of it) whose
// client jar is the fake game, with one library and its Linux natives.
class GameLaunch : public ::testing::Test {
 protected:
  // One compilation serves every test of the suite.
  static void SetUpTestSuite() {
    auto classes = test_support::compile_java(
        {{test_support::recording_game_path("", "FakeGame"),
          test_support::recording_game_source("", "FakeGame")}});
    // Kept behind a pointer so that its lifetime is set by the suite: it is made before the first
    // test and freed after the last.
    game_class_ = new std::string(classes["FakeGame.class"]);
  }
  static void TearDownTestSuite() {
    delete game_class_;
    game_class_ = nullptr;
  }

  void SetUp() override {
    // Without class bytes there is no game to run. A fatal failure in SetUp also keeps the test
    // body from running, so the cause is reported here and not as a puzzling launch error.
    ASSERT_FALSE(game_class_->empty());
    test_support::write_zip(minecraft / "versions" / "demo-1.0" / "demo-1.0.jar",
                            {{.name = "FakeGame.class", .bytes = *game_class_}});
    test_support::write_zip(minecraft / "libraries" / "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar",
                            {{.name = "org/lwjgl/Version.class", .bytes = "x"}});
    test_support::write_zip(
        minecraft / "libraries" / "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar",
        {{.name = "linux/x64/org/lwjgl/liblwjgl.so", .bytes = "so"},
         {.name = "META-INF/MANIFEST.MF", .bytes = "m"}});
    test_support::write_file(minecraft / "assets" / "indexes" / "5.json", "{}");
    minecraft.write_profile("demo-1.0", demo_profile());
    // Inherits the whole of demo-1.0 and adds an argument that keeps the game running until a file
    // "go" appears in its working folder.
    minecraft.write_profile("waiting-1.0", {{"inheritsFrom", "demo-1.0"},
                                            {"arguments", {{"game", {"--waitFor", "go"}}}}});
    // Has to exist before a launch: a missing game directory is refused.
    fs::create_directories(game_directory());
    settings.minecraft = minecraft.path();
    settings.java = "java";  // the machine's Java, found on PATH
    settings.memory = 256;
  }

  // Has one of each thing a launch needs: main class, asset index, library with artifact and
  // natives, and both argument lists. The exit code 7 travels through the game arguments, so
  // getting it back shows that they reached the program; it also differs from the 1 that Java
  // gives when it cannot load the main class.
  static JsonValue demo_profile() {
    return {
        {"mainClass", "FakeGame"},
        {"assetIndex", {{"id", "5"}}},
        {"libraries",
         {{{"name", "org.lwjgl:lwjgl:3.3.3"},
           {"downloads",
            {{"artifact", {{"path", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar"}}},
             {"classifiers",
              {{"natives-linux",
                {{"path", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"}}}}}}},
           {"natives", {{"linux", "natives-linux"}}}}}},
        {"arguments",
         {{"jvm", {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}"}},
          {"game",
           {"--username",
            "${auth_player_name}",
            "--uuid",
            "${auth_uuid}",
            "--gameDir",
            "${game_directory}",
            "--assetIndex",
            "${assets_index_name}",
            "--exitCode",
            "7",
            {{"rules",
              {{{"action", "allow"}, {"features", {{"is_quick_play_singleplayer", true}}}}}},
             {"value", {"--quickPlaySingleplayer", "${quickPlaySingleplayer}"}}}}}}},
    };
  }

  fs::path game_directory() const { return instances / "abc" / "game"; }
  fs::path instance() const { return instances / "abc"; }
  // The world is set in all targets made here, so each launch of a demo-based profile also takes
  // the quick play path.
  game::LaunchTarget target(std::string profile = "demo-1.0") const {
    return {
        .game_directory = game_directory(), .profile_id = std::move(profile), .world = "My World"};
  }
  // Searches the instance folder, the parent of the game directory, because that is where a launch
  // creates its "natives-" folder.
  std::vector<std::string> natives_folders() const {
    std::vector<std::string> found;
    for (const auto& name : test_support::list_names(instance())) {
      if (name.starts_with("natives-")) found.push_back(name);
    }
    return found;
  }
  Result<game::LaunchedGame> launch(const game::LaunchTarget& what) {
    return game::launch_game(data_folder.path(), what, settings, kNickname);
  }

  // Holds a space and a placeholder so that splitting it or expanding it a second time would show
  // in the recorded arguments.
  static constexpr const char* kNickname = "Steve ${version_name}";
  static inline std::string* game_class_ = nullptr;
  test_support::TempDir work;
  MinecraftFolder minecraft;
  test_support::TempDir instances;
  // Receives minecraft.log, which a launch replaces and does not append to.
  test_support::TempDir data_folder;
  settings::Settings settings;
};

// Collects the lines that end in a line break; text after the last one is dropped, so "a\nb" gives
// just "a".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST_F(GameLaunch, StartsJavaWithTheWholeCommandLineAndItsOutputInTheLog) {
  test_support::write_file(data_folder / "minecraft.log", "the previous game's output\n");
  auto game = launch(target());
  ASSERT_TRUE(game) << game.error().whole();
  // Copied now because the path is needed again after the game object has been released.
  const fs::path natives = game->natives_folder();
  EXPECT_EQ(natives.parent_path(), instance());
  // The name is "natives-" plus six characters that are not known in advance, so the length is
  // checked and not the text.
  EXPECT_EQ(natives.filename().string().size(), std::string("natives-").size() + 6);

  // The log and the record are complete only once the process has ended, so both are read after
  // this wait.
  auto status = game->process().wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exit_code, 7) << status->describe();
  EXPECT_EQ(test_support::read_file(data_folder / "minecraft.log"),
            "to standard output\nto standard error\n");

  const std::string libraries = (minecraft / "libraries").string();
  // The order matters. The memory setting gives "-Xmx256M" ahead of the profile's own JVM
  // arguments. "native=" lists what the game saw in its library folder, so the extraction was done
  // before Java started. The quick play pair comes last and keeps "My World" in one piece.
  const std::vector<std::string> expected = {
      "cwd=" + fs::canonical(game_directory()).string(),
      "classpath=" + libraries + "/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3.jar:" +
          (minecraft / "versions" / "demo-1.0" / "demo-1.0.jar").string(),
      "jvm=-Xmx256M",
      "jvm=-Djava.library.path=" + natives.string(),
      "native=liblwjgl.so",
      "arg=--username",
      "arg=Steve ${version_name}",  // one argument, unchanged
      "arg=--uuid",
      "arg=" + game::offline_uuid(kNickname),
      "arg=--gameDir",
      "arg=" + game_directory().string(),
      "arg=--assetIndex",
      "arg=5",
      "arg=--exitCode",
      "arg=7",
      "arg=--quickPlaySingleplayer",
      "arg=My World",
  };
  EXPECT_EQ(lines_of(test_support::read_file(game_directory() / "launch-record.txt")), expected);

  // Assigning an error destroys the LaunchedGame held in the result, and its destruction removes
  // the natives folder.
  game = std::unexpected(AppError::message("released"));
  EXPECT_FALSE(fs::exists(natives));
}

TEST_F(GameLaunch, ReleasingTheGameRemovesItsNativesButLeavesItRunning) {
  auto game = launch(target("waiting-1.0"));
  ASSERT_TRUE(game) << game.error().whole();
  const fs::path natives = game->natives_folder();
  // Moved out before the release so that the test can still wait for the process after the object
  // that started it is gone.
  platform::ChildProcess process = std::move(game->process());
  game = std::unexpected(AppError::message("released"));
  EXPECT_FALSE(fs::exists(natives));

  // The game goes on until it is told to end, and then ends with its own code.
  test_support::write_file(game_directory() / "go", "");
  auto status = process.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->describe(), "exit code: 7");
}

// The checks on the chain and the game directory come before anything is created, so the instance
// folder must look untouched after each case.
TEST_F(GameLaunch, FailuresBeforeTheNativesFolderCreateNothing) {
  // The parent is a proper folder here and "game" a plain file, so the refusal has to come from
  // checking that the path is a folder.
  test_support::write_file(instances / "file-instance" / "game", "not a folder");
  struct Case {
    const char* what;
    game::LaunchTarget target;
    std::string error;
  };
  // For "/" parent_path() gives "/" again and not an empty path, so this case needs its own check.
  const Case cases[] = {
      {"chain fails",
       {.game_directory = game_directory(), .profile_id = "gone"},
       "Профиль gone не найден. Проверьте локальный каталог Minecraft в настройках."},
      {"game directory is a file",
       {.game_directory = instances / "file-instance" / "game", .profile_id = "demo-1.0"},
       "Каталог установленной сборки отсутствует."},
      {"game directory missing",
       {.game_directory = instances / "none", .profile_id = "demo-1.0"},
       "Каталог установленной сборки отсутствует."},
      {"no parent folder",
       {.game_directory = "/", .profile_id = "demo-1.0"},
       "Отсутствует папка сборки."},
  };
  for (const auto& c : cases) {
    auto game = launch(c.target);
    ASSERT_FALSE(game) << c.what;
    EXPECT_EQ(game.error().outermost(), c.error) << c.what;
    EXPECT_TRUE(natives_folders().empty()) << c.what;
  }
  // natives_folders() looks only into the "abc" instance, so this one has to be listed separately.
  EXPECT_EQ(test_support::list_names(instances / "file-instance"),
            std::vector<std::string>{"game"});
}

// Extraction happens while the classpath is collected, so these launches fail with a natives
// folder already made, and it must be gone again when the error is returned.
TEST_F(GameLaunch, FailuresAfterTheNativesFolderRemoveIt) {
  test_support::write_file(data_folder / "minecraft.log", "kept");
  struct Case {
    const char* what;
    JsonValue child;  // the profile "broken" on top of demo-1.0
    std::string error;
  };
  // In each row one member is wrong. An asset index given as plain text counts as absent, while
  // one with "../5" is present but refused. For the main class a number counts as absent, and an
  // empty text, an empty part between dots, a slash or a non-ASCII letter makes it invalid.
  const Case cases[] = {
      {"missing library",
       {{"libraries", {{{"name", "a:b:1"}}}}},
       "Отсутствует библиотека Minecraft: a:b:1"},
      {"no asset index",
       {{"assetIndex", "5"}},
       "В версии отсутствует индекс ресурсов. Нужен современный профиль Minecraft Java."},
      {"bad asset index", {{"assetIndex", {{"id", "../5"}}}}, "Недопустимый индекс ресурсов."},
      {"missing asset index",
       {{"assetIndex", {{"id", "6"}}}},
       "Индекс ресурсов 6 отсутствует в каталоге Minecraft."},
      {"unknown placeholder",
       {{"arguments", {{"game", {"${foo}"}}}}},
       "Профиль использует неизвестный аргумент: foo"},
      {"main class a number", {{"mainClass", 3}}, "В профиле отсутствует главный класс Minecraft."},
      {"doubled dot", {{"mainClass", "net..Main"}}, "Недопустимый главный класс Minecraft."},
      {"trailing dot", {{"mainClass", "net.Main."}}, "Недопустимый главный класс Minecraft."},
      {"slash", {{"mainClass", "net/Main"}}, "Недопустимый главный класс Minecraft."},
      {"not ASCII", {{"mainClass", "net.Игра"}}, "Недопустимый главный класс Minecraft."},
      {"empty", {{"mainClass", ""}}, "Недопустимый главный класс Minecraft."},
  };
  for (const auto& c : cases) {
    JsonValue child = c.child;
    // Everything else comes from the working demo-1.0, so the member in the row is the sole reason
    // to fail.
    child["inheritsFrom"] = "demo-1.0";
    minecraft.write_profile("broken", child);
    auto game = launch(target("broken"));
    ASSERT_FALSE(game) << c.what;
    EXPECT_EQ(game.error().outermost(), c.error) << c.what;
    EXPECT_TRUE(natives_folders().empty()) << c.what;
  }
  // None of them reached the log.
  EXPECT_EQ(test_support::read_file(data_folder / "minecraft.log"), "kept");

  // An absolute setting is not replaced by the Java on PATH, so a missing file ends the launch.
  settings.java = instances / "missing-java";
  auto no_java = launch(target());
  ASSERT_FALSE(no_java);
  EXPECT_EQ(no_java.error().whole(),
            "Файл Java не найден. Укажите java в настройках.");
  EXPECT_TRUE(natives_folders().empty());
}

// The file exists, so the search for Java accepts it and the failure comes from starting it. By
// then the log has been opened and emptied, unlike in the earlier failures, which keep its old
// text. The second part of the chain is the cause beneath the message.
TEST_F(GameLaunch, AJavaThatCannotStartLeavesAnEmptyLog) {
  test_support::write_file(data_folder / "minecraft.log", "the previous game's output\n");
  test_support::write_file(work / "not-java", "plain text, not a program");
  settings.java = work / "not-java";
  auto game = launch(target());
  ASSERT_FALSE(game);
  EXPECT_EQ(game.error().outermost(),
            "Не удалось запустить Java. Проверьте файл Java в настройках.");
  EXPECT_EQ(game.error().chain().size(), 2u);
  EXPECT_EQ(test_support::read_file(data_folder / "minecraft.log"), "");
  EXPECT_TRUE(natives_folders().empty());
}

// The name passes the main class check, and it also keeps the client jar off the classpath. No
// library here supplies the class, so Java starts, reports that it cannot load it and ends with
// code 1. The launch itself therefore counts as a success.
TEST_F(GameLaunch, ForgesBootstrapLauncherIsAValidMainClass) {
  minecraft.write_profile("forge", {{"inheritsFrom", "demo-1.0"},
                                    {"mainClass", "cpw.mods.bootstraplauncher.BootstrapLauncher"}});
  auto game = launch(target("forge"));
  ASSERT_TRUE(game) << game.error().whole();
  // Started, but the class is not there: Java itself reports it in the log.
  auto status = game->process().wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exit_code, 1);
  EXPECT_NE(test_support::read_file(data_folder / "minecraft.log").find("BootstrapLauncher"),
            std::string::npos);
}

}  // namespace
