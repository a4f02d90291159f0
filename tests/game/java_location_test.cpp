/*
 * Checks which file game::find_java chooses from the Java setting, the profile's runtime component
 * and PATH, and which message it gives when there is none. An absolute setting is decided on its
 * own; a bare file name is looked for in the Minecraft runtime folder first and on PATH after
 * that. The files are real ones in temporary folders, while PATH comes from FixedEnvironment, so
 * the machine's own Java plays no part.
 */
#include "game/java_location.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "minecraft_folder.hpp"

namespace {

using storage::JsonValue;

// Answers from a fixed map, so a test decides what PATH holds without changing the process
// environment.
class FixedEnvironment final : public platform::Environment {
 public:
  explicit FixedEnvironment(std::map<std::string, std::string> values)
      : values_(std::move(values)) {}
  std::optional<std::string> get(const std::string& name) const override {
    auto found = values_.find(name);
    // An empty value is reported as unset, so a case whose search_path is "" behaves as a system
    // without PATH.
    if (found == values_.end() || found->second.empty()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

TEST(FindJava, AbsoluteSettingRuntimeFolderThenSearchPath) {
  game_test::MinecraftFolder folder;
  test_support::TempDir elsewhere;
  const auto runtime_java =
      folder / "runtime" / "java-runtime-delta" / "linux" / "java-runtime-delta" / "bin" / "java";
  test_support::write_file(runtime_java, "runtime");
  const auto path_java = elsewhere / "bin" / "java";
  test_support::write_file(path_java, "on path");
  test_support::write_file(elsewhere / "java", "relative");
  // A folder called "java" stands in the first entry of on_path. The search has to pass over it to
  // reach bin/java, so checking mere existence would pick the wrong one.
  std::filesystem::create_directory(elsewhere / "dir-java");
  std::filesystem::create_directory(elsewhere / "dir-java" / "java");

  const JsonValue runtime = {{"javaVersion", {{"component", "java-runtime-delta"}}}};
  const JsonValue number = {{"javaVersion", {{"component", 17}}}};
  // Not usable as a folder name because it would lead out of the runtime folder. The search then
  // goes on to PATH instead of failing.
  const JsonValue unsafe = {{"javaVersion", {{"component", "../java-runtime-delta"}}}};
  const std::string on_path =
      (elsewhere / "dir-java").string() + ":" + (elsewhere / "bin").string();

  struct Case {
    const char* what;
    JsonValue profile;
    std::filesystem::path java;
    std::string search_path;
    std::string result;  // a path, or the error text
  };
  const Case cases[] = {
      {"absolute setting used as it is", runtime, path_java, "", path_java.string()},
      {"absolute setting never looks further", runtime, elsewhere / "missing", on_path,
       "Файл Java не найден. Укажите java в настройках."},
      {"runtime before the search path", runtime, "java", on_path, runtime_java.string()},
      {"component not text", number, "java", on_path, path_java.string()},
      {"component not a version id", unsafe, "java", on_path, path_java.string()},
      {"folders are no Java", JsonValue::object(), "java", (elsewhere / "dir-java").string(),
       "Java не найдена. Укажите java в настройках."},
      // The current folder holds a "java" file, but a relative entry is skipped.
      {"relative entry skipped", JsonValue::object(), "java", ".",
       "Java не найдена. Укажите java в настройках."},
      {"no PATH", JsonValue::object(), "java", "",
       "Java не найдена. Укажите java в настройках."},
  };
  // The current folder belongs to the whole process, so it is put back after the loop. The loop
  // uses EXPECT and not ASSERT, because an early return would leave later tests in a folder that
  // is then deleted.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path());
  for (const auto& c : cases) {
    const FixedEnvironment environment({{"PATH", c.search_path}});
    auto java = game::find_java({{"v", c.profile}}, folder.path(), c.java, platform::linux_x64(),
                                environment);
    // Path and error text are folded into one string, so a table row can expect either.
    EXPECT_EQ(java ? java->string() : java.error().whole(), c.result) << c.what;
  }
  std::filesystem::current_path(previous);
}

// The system is passed as a value, so the Windows layout can be checked anywhere: the middle
// folder is "windows-x64" where Linux has "linux", and the file is javaw.exe.
TEST(FindJava, WindowsRuntimeLayout) {
  game_test::MinecraftFolder folder;
  const auto javaw = folder / "runtime" / "java-runtime-gamma" / "windows-x64" /
                     "java-runtime-gamma" / "bin" / "javaw.exe";
  test_support::write_file(javaw, "runtime");
  const FixedEnvironment environment(std::map<std::string, std::string>{{"PATH", "C:\\Java\\bin"}});
  auto java = game::find_java({{"v", {{"javaVersion", {{"component", "java-runtime-gamma"}}}}}},
                              folder.path(), "javaw.exe", platform::windows_x64(), environment);
  ASSERT_TRUE(java) << java.error().whole();
  EXPECT_EQ(*java, javaw);

  // Without a runtime the error names the Windows Java files.
  auto missing = game::find_java({{"v", JsonValue::object()}}, folder.path(), "javaw.exe",
                                 platform::windows_x64(), environment);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().whole(),
            "Java не найдена. Укажите javaw.exe или java.exe в настройках.");
}

}  // namespace
