/*
 * Checks how library names become map keys and relative paths, which artifact paths are refused,
 * and how path lists are joined and split on Windows and Linux. The tests are tables of inputs and
 * share no state. Failures are compared by their whole message, so the wording is pinned along
 * with the outcome.
 */
#include "game/library_paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/path_list.hpp"

namespace {

// The key drops the version but keeps the classifier and extension, so two versions of one library
// get the same key. An absent classifier leaves its colon in place and an absent extension counts
// as jar: org.ow2.asm:asm:9.6 gives org.ow2.asm:asm:@jar.
TEST(LibraryPath, KeysAndRelativePaths) {
  struct Case {
    const char* name;
    const char* key;
    const char* relative;
  };
  const Case cases[] = {
      {"org.lwjgl:lwjgl:3.3.3:natives-windows", "org.lwjgl:lwjgl:natives-windows@jar",
       "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar"},
      {"de.oceanlabs.mcp:mcp_config:1.20.1@zip", "de.oceanlabs.mcp:mcp_config:@zip",
       "de/oceanlabs/mcp/mcp_config/1.20.1/mcp_config-1.20.1.zip"},
      {"org.ow2.asm:asm:9.6", "org.ow2.asm:asm:@jar", "org/ow2/asm/asm/9.6/asm-9.6.jar"},
  };
  for (const auto& c : cases) {
    auto library = game::library_path(c.name);
    ASSERT_TRUE(library) << c.name << ": " << library.error().whole();
    EXPECT_EQ(library->key, c.key);
    EXPECT_EQ(library->relative, std::filesystem::path(c.relative));
  }
}

// Two messages are told apart. A wrong number of parts, an empty part or a bad character reports
// the name itself. Dots in the group become slashes, so com..example passes as a part but would
// give com//example, and that is refused as a path.
TEST(LibraryPath, RefusedNames) {
  struct Case {
    const char* name;
    std::string error;
  };
  const Case cases[] = {
      {"a:b", "Некорректное имя библиотеки: a:b"},
      {"a:b:c:d:e", "Некорректное имя библиотеки: a:b:c:d:e"},
      {"a:b:1.0:", "Некорректное имя библиотеки: a:b:1.0:"},
      {"a:b:1.0@", "Некорректное имя библиотеки: a:b:1.0@"},
      {"a:b/c:1.0", "Некорректное имя библиотеки: a:b/c:1.0"},
      {"a:..:1.0", "Некорректное имя библиотеки: a:..:1.0"},
      {"com..example:b:1.0", "Недопустимый путь библиотеки."},
      {".com:b:1.0", "Недопустимый путь библиотеки."},
  };
  for (const auto& c : cases) {
    auto library = game::library_path(c.name);
    ASSERT_FALSE(library) << c.name;
    EXPECT_EQ(library.error().whole(), c.error) << c.name;
  }
}

TEST(LibraryPath, CheckedArtifactPaths) {
  auto good = game::check_library_path("net/fabricmc/loader/0.16.9/loader-0.16.9.jar");
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, std::filesystem::path("net/fabricmc/loader/0.16.9/loader-0.16.9.jar"));
  // Drive letters and backslashes are refused whichever system the test runs on.
  for (const char* text :
       {"../x.jar", "C:/x.jar", "a\\b.jar", "/abs.jar", "a//b.jar", "a/b/", "a/./b.jar", ""}) {
    auto checked = game::check_library_path(text);
    ASSERT_FALSE(checked) << text;
    EXPECT_EQ(checked.error().whole(), "Недопустимый путь библиотеки.") << text;
  }
}

// On Windows an entry holding the separator is quoted, so one that holds a quote cannot be written
// and the join gives nullopt. Linux has no quoting: quotes pass through as plain characters and a
// colon inside an entry makes the join fail. An empty list gives an empty string, not nullopt.
TEST(PathList, JoinByTheSystemsRules) {
  struct Case {
    const platform::Platform system;
    std::vector<std::string> entries;
    std::optional<std::string> joined;
  };
  const Case cases[] = {
      {platform::windows_x64(), {}, ""},
      {platform::windows_x64(), {"C:\\a.jar", "C:\\b.jar"}, "C:\\a.jar;C:\\b.jar"},
      {platform::windows_x64(), {"C:\\lib;s\\a.jar", "b.jar"}, "\"C:\\lib;s\\a.jar\";b.jar"},
      {platform::windows_x64(), {"C:\\say \"hi\".jar"}, std::nullopt},
      {platform::linux_x64(), {"/a.jar", "/b \"q\".jar"}, "/a.jar:/b \"q\".jar"},
      {platform::linux_x64(), {"/lib:s/a.jar"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Calling front() on an empty vector is undefined, and the first case has no entries.
    EXPECT_EQ(game::join_path_list(c.entries, c.system), c.joined)
        << (c.entries.empty() ? "" : c.entries.front());
  }
}

TEST(PathList, SplitByTheSystemsRules) {
  using Strings = std::vector<std::string>;
  // Quotes shield the inner semicolon and are then removed, while the gap between two separators
  // stays as an empty entry.
  EXPECT_EQ(game::split_path_list("C:\\bin;\"D:\\a;b\\bin\";;.", platform::windows_x64()),
            (Strings{"C:\\bin", "D:\\a;b\\bin", "", "."}));
  // Here the quotes stay in the entry, and the trailing colon yields a last empty one.
  EXPECT_EQ(game::split_path_list("/usr/bin:\"/q\":", platform::linux_x64()),
            (Strings{"/usr/bin", "\"/q\"", ""}));
}

}  // namespace
