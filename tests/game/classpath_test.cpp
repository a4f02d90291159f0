/*
 * Writes jars to disk and compares the classpath text, or the error, that game::collect_classpath
 * returns for a version chain. The fixture's collect() pairs one system with rules made for it and
 * passes on the shared Minecraft and natives folders; tests that need an odd folder name or a
 * separate natives folder call the function directly. Library and client files have to be written
 * before the call, because a missing one is an error. The Natives tests at the end leave out the
 * chain and hand jars straight to game::extract_natives, then look at the extracted files or the
 * error chain.
 */
#include "game/classpath.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/natives.hpp"
#include "minecraft_folder.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using game_test::MinecraftFolder;
using storage::JsonValue;

// An element with only a name, so the jar's place is derived from the coordinates: "a:b:2" means
// libraries/a/b/2/b-2.jar.
JsonValue library(const std::string& name) { return {{"name", name}}; }

// An element with an explicit artifact path, which takes the place of the one derived from the
// name: "x:y:1" with "custom/place.jar" is looked up as libraries/custom/place.jar, not
// x/y/1/y-1.jar.
JsonValue library_with_artifact(const std::string& name, const std::string& path) {
  return {{"name", name}, {"downloads", {{"artifact", {{"path", path}}}}}};
}

// A fixture with a Minecraft folder, a natives folder and a chain written as
// documents (root first).
class Classpath : public ::testing::Test {
 protected:
  // The rules are made anew from the same system that is passed on, so rule matching and the
  // separator agree within one call. The default is Linux, which is why the expected lists are
  // joined with ":".
  Result<std::string> collect(const game::VersionChain& chain,
                              const platform::Platform& system = platform::linux_x64()) {
    game::VersionRules rules(system);
    return game::collect_classpath(chain, folder.path(), natives.path(), system, rules);
  }
  std::string lib(const std::string& relative) const {
    return (folder / "libraries" / relative).string();
  }
  std::string client(const std::string& id) const {
    return (folder / "versions" / id / (id + ".jar")).string();
  }

  // GoogleTest builds a new fixture object for each test, so jars written here by one test are not
  // there for the next. Within one test, repeated collect() calls do share both folders.
  MinecraftFolder folder;
  test_support::TempDir natives;
};

TEST_F(Classpath, RequestedProfileFirstTheChildsVersionWinsClientJarLast) {
  folder.write_library("org/ow2/asm/asm/9.6/asm-9.6.jar");
  folder.write_library("com/mojang/brigadier/1.0/brigadier-1.0.jar");
  folder.write_library("custom/place.jar");
  folder.write_client_jar("1.20.1");
  const game::VersionChain chain = {
      {"1.20.1",
       {{"libraries",
         {library("org.ow2.asm:asm:9.5"),  // the child's 9.6 wins; this file need not exist
          library_with_artifact("com.mojang:brigadier:1.0",
                                "com/mojang/brigadier/1.0/brigadier-1.0.jar")}}}},
      {"forge",
       {{"libraries",
         {library("org.ow2.asm:asm:9.6"), library_with_artifact("x:y:1", "custom/place.jar")}}}},
  };
  auto classpath = collect(chain);
  ASSERT_TRUE(classpath) << classpath.error().whole();
  // The client jar is named after the root "1.20.1" although "forge" is the profile being
  // launched, since neither document has a "jar" member.
  EXPECT_EQ(*classpath, lib("org/ow2/asm/asm/9.6/asm-9.6.jar") + ":" + lib("custom/place.jar") +
                            ":" + lib("com/mojang/brigadier/1.0/brigadier-1.0.jar") + ":" +
                            client("1.20.1"));
}

// Four elements give two entries. "a:b:1" is dropped by its rules before it can claim the key a:b,
// otherwise "a:b:2" would be lost as a duplicate. A "downloads" object without an artifact gives
// no entry and no error, while a null "downloads" is treated as absent, so the path is derived
// from the name.
TEST_F(Classpath, ExcludedElementsClaimNoKeyAndEntriesFollowTheDownloadsMember) {
  folder.write_library("a/b/2/b-2.jar");
  folder.write_client_jar("root");
  // Allowed on osx only, so on the default Linux system no rule lets it in.
  const JsonValue excluded = {{"name", "a:b:1"},
                              {"rules", {{{"action", "allow"}, {"os", {{"name", "osx"}}}}}}};
  const game::VersionChain chain = {
      {"root",
       {{"libraries",
         {excluded,
          library("a:b:2"),
          {{"name", "no:entry:1"}, {"downloads", {{"classifiers", JsonValue::object()}}}},
          {{"name", "null:downloads:1"}, {"downloads", nullptr}}}}}},
  };
  // "no:entry:1" gets no such file, and the collection must still succeed, which shows that no
  // path is derived for it.
  folder.write_library("null/downloads/1/downloads-1.jar");
  auto classpath = collect(chain);
  ASSERT_TRUE(classpath) << classpath.error().whole();
  EXPECT_EQ(*classpath, lib("a/b/2/b-2.jar") + ":" + lib("null/downloads/1/downloads-1.jar") + ":" +
                            client("root"));
}

// With this main class the client jar is left out of the result, but its presence is still
// checked. The first call runs before the jar is written and fails; the second returns an empty
// text as a success, because the chain has no libraries.
TEST_F(Classpath, TheBootstrapLauncherKeepsTheClientJarOffButItMustExist) {
  const game::VersionChain chain = {
      {"1.20.1", {{"mainClass", "net.minecraft.client.main.Main"}}},
      {"forge", {{"mainClass", "cpw.mods.bootstraplauncher.BootstrapLauncher"}}},
  };
  auto missing = collect(chain);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().whole(), "Файл клиента 1.20.1.jar отсутствует в каталоге Minecraft.");
  folder.write_client_jar("1.20.1");
  auto classpath = collect(chain);
  ASSERT_TRUE(classpath);
  EXPECT_EQ(*classpath, "");
}

// The "jar" member nearest to the child decides, even when its value is not text. The child's 3
// hides the root's "1.21.1" instead of passing the search on, so root.jar is wanted, and that file
// was not written.
TEST_F(Classpath, TheNearestJarNamesTheClient) {
  folder.write_client_jar("1.21.1");
  const game::VersionChain chain = {{"root", {{"jar", "1.21.1"}}}, {"child", {{"jar", 3}}}};
  // The child's number decides: the jar falls back to the root's id.
  auto missing = collect(chain);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().whole(), "Файл клиента root.jar отсутствует в каталоге Minecraft.");
  // With the child gone, the root's own text is used and points to versions/1.21.1/1.21.1.jar,
  // which exists.
  auto found = collect({{"root", {{"jar", "1.21.1"}}}});
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, client("1.21.1"));
}

// The client jar and the jar of a:b:1 are in place, so each case fails for the defect it names and
// not for a missing file. That matters for the natives case, whose library a:b:1 resolves normally
// before its "natives" member asks for a classifier that has no path.
TEST_F(Classpath, Failures) {
  folder.write_client_jar("root");
  folder.write_library("a/b/1/b-1.jar");
  struct Case {
    const char* what;
    JsonValue root;
    std::string error;
  };
  const Case cases[] = {
      {"library without a name",
       {{"libraries", {{{"url", "x"}}}}},
       "В профиле есть библиотека без имени."},
      {"library that is not an object",
       {{"libraries", {5}}},
       "В профиле есть библиотека без имени."},
      {"bad name", {{"libraries", {library("a:b")}}}, "Некорректное имя библиотеки: a:b"},
      {"bad artifact path",
       {{"libraries", {library_with_artifact("a:b:1", "../b-1.jar")}}},
       "Недопустимый путь библиотеки."},
      {"missing file",
       {{"libraries", {library("a:b:2")}}},
       "Отсутствует библиотека Minecraft: a:b:2"},
      {"natives without a classifier path",
       {{"libraries", {{{"name", "a:b:1"}, {"natives", {{"linux", "natives-linux"}}}}}}},
       "В профиле отсутствует файл системной библиотеки."},
      {"bad client name", {{"jar", "../x"}}, "Некорректное имя клиента Minecraft."},
  };
  for (const auto& c : cases) {
    auto classpath = collect({{"root", c.root}});
    ASSERT_FALSE(classpath) << c.what;
    // Compares the outermost message alone, so a case may carry a deeper cause without the table
    // having to spell it out.
    EXPECT_EQ(classpath.error().outermost(), c.error) << c.what;
  }
}

// On Windows ";" separates entries but may also stand in a folder name, so an entry that holds it
// is wrapped in quotes. Both jars lie under "mine;craft", so both are quoted and the ";" between
// them stays outside the quotes.
TEST_F(Classpath, WindowsWrapsAnEntryHoldingTheSeparatorInQuotes) {
  MinecraftFolder parent;
  const auto odd = parent / "mine;craft";
  test_support::write_file(odd / "libraries" / "a" / "b" / "1" / "b-1.jar", "x");
  test_support::write_file(odd / "versions" / "root" / "root.jar", "x");
  game::VersionRules rules(platform::windows_x64());
  auto classpath = game::collect_classpath({{"root", {{"libraries", {library("a:b:1")}}}}}, odd,
                                           natives.path(), platform::windows_x64(), rules);
  ASSERT_TRUE(classpath) << classpath.error().whole();
  EXPECT_EQ(*classpath, "\"" + (odd / "libraries" / "a/b/1/b-1.jar").string() + "\";\"" +
                            (odd / "versions" / "root" / "root.jar").string() + "\"");
}

// An entry that cannot be expressed makes the whole join fail instead of giving a classpath that
// would be split wrongly. The quote is the wrapping character on Windows and so cannot be part of
// an entry. The chain has no libraries, so the client jar's own path triggers the error.
TEST_F(Classpath, AnEntryTheSystemCannotWriteFailsTheJoin) {
  MinecraftFolder quoted;
  const auto odd = quoted / "lib\"s";
  test_support::write_file(odd / "versions" / "root" / "root.jar", "x");
  game::VersionRules windows_rules(platform::windows_x64());
  auto windows = game::collect_classpath({{"root", JsonValue::object()}}, odd, natives.path(),
                                         platform::windows_x64(), windows_rules);
  ASSERT_FALSE(windows);
  EXPECT_EQ(windows.error().whole(), "Не удалось собрать classpath Minecraft.");

  // On Linux ":" is the separator and there is no quoting to protect it, so a folder name holding
  // one cannot be written at all.
  const auto with_colon = quoted / "lib:s";
  test_support::write_file(with_colon / "versions" / "root" / "root.jar", "x");
  game::VersionRules linux_rules(platform::linux_x64());
  auto linux = game::collect_classpath({{"root", JsonValue::object()}}, with_colon, natives.path(),
                                       platform::linux_x64(), linux_rules);
  ASSERT_FALSE(linux);
  EXPECT_EQ(linux.error().whole(), "Не удалось собрать classpath Minecraft.");
}

// One library serves two systems through its classifiers. On 64-bit Windows "${arch}" becomes 64,
// which selects "natives-windows-64". From that jar only lwjgl.dll is kept: "LWJGL2.DLL" fails the
// case-sensitive ending and the manifest is no native file. On Linux "liblwjgl.so.sha1" is left
// out because ".so" has to end the name.
TEST_F(Classpath, NativesAreExtractedForEachSystemFromItsClassifier) {
  test_support::write_zip(folder / "libraries" / "lwjgl-natives-windows.jar",
                          {{.name = "windows/x64/lwjgl.dll", .bytes = "dll"},
                           {.name = "LWJGL2.DLL", .bytes = "upper"},
                           {.name = "META-INF/MANIFEST.MF", .bytes = "m"}});
  test_support::write_zip(folder / "libraries" / "lwjgl-natives-linux.jar",
                          {{.name = "linux/x64/org/lwjgl/liblwjgl.so", .bytes = "so"},
                           {.name = "linux/x64/org/lwjgl/liblwjgl.so.sha1", .bytes = "h"}});
  folder.write_client_jar("root");
  const JsonValue element = {
      {"name", "org.lwjgl:lwjgl:3.3.3"},
      {"downloads",
       {{"classifiers",
         {{"natives-windows-64", {{"path", "lwjgl-natives-windows.jar"}}},
          {"natives-linux", {{"path", "lwjgl-natives-linux.jar"}}}}}}},
      {"natives", {{"windows", "natives-windows-${arch}"}, {"linux", "natives-linux"}}},
  };
  const game::VersionChain chain = {{"root", {{"libraries", {element}}}}};

  struct Case {
    platform::Platform system;
    std::vector<std::string> files;
  };
  const Case cases[] = {{platform::windows_x64(), {"lwjgl.dll"}},
                        {platform::linux_x64(), {"liblwjgl.so"}}};
  for (const auto& c : cases) {
    // A new folder for each system, so the second listing cannot contain files extracted for the
    // first.
    test_support::TempDir out;
    game::VersionRules rules(c.system);
    auto classpath = game::collect_classpath(chain, folder.path(), out.path(), c.system, rules);
    ASSERT_TRUE(classpath) << classpath.error().whole();
    // Only classifiers: no classpath entry of the library's own.
    EXPECT_EQ(*classpath, client("root"));
    EXPECT_EQ(test_support::list_names(out.path()), c.files);
  }
}

// Folders inside the jar are dropped from the names, so "a/one.so" and "b/one.so" both land in
// one.so and the later entry wins. Mode 0120777 marks link.so as a symbolic link, whose bytes
// would be the link's target. "con" is a reserved device name on Windows and is refused even
// though the system passed here is Linux.
TEST(Natives, ExtractionSkipsLinksFoldersAndUnsafeNamesAndFlattens) {
  test_support::TempDir dir;
  const auto jar = dir / "natives.jar";
  test_support::write_zip(jar, {{.name = "a/"},
                                {.name = "a/one.so", .bytes = "first"},
                                {.name = "b/one.so", .bytes = "second"},  // overwrites
                                {.name = "link.so", .bytes = "/etc/passwd", .unix_mode = 0120777},
                                {.name = "a/con.so", .bytes = "device name"},
                                {.name = "UPPER.SO", .bytes = "case"},
                                {.name = "stored.so", .bytes = "plain", .deflate = false}});
  test_support::TempDir out;
  // The old content is longer than the new on purpose: without truncation the file would read
  // "plain" followed by the tail of the old text.
  test_support::write_file(out / "stored.so", "an older, longer file");
  ASSERT_TRUE(game::extract_natives(jar, out.path(), platform::linux_x64()));
  EXPECT_EQ(test_support::list_names(out.path()),
            (std::vector<std::string>{"one.so", "stored.so"}));
  EXPECT_EQ(test_support::read_file(out / "one.so"), "second");
  EXPECT_EQ(test_support::read_file(out / "stored.so"), "plain");
}

TEST(Natives, AMissingJarAndADamagedOneAreErrors) {
  test_support::TempDir dir;
  test_support::TempDir out;
  auto missing = game::extract_natives(dir / "gone.jar", out.path(), platform::linux_x64());
  ASSERT_FALSE(missing);
  // The message is checked against the helper and then against the literal text, so neither can
  // change unnoticed. The chain's second part is the cause underneath.
  EXPECT_EQ(missing.error().outermost(), game::missing_native_library_error(dir / "gone.jar"));
  EXPECT_EQ(missing.error().outermost(),
            "Отсутствует системная библиотека " + (dir / "gone.jar").string());
  EXPECT_EQ(missing.error().chain().size(), 2u);
}

// A jar the ZIP reader refuses, as a whole or in one entry, fails naming the
// jar over the reader's error; a native file that cannot be written fails
// with the system error alone.
TEST(Natives, ReadingErrorsNameTheJar) {
  test_support::TempDir dir;
  test_support::write_file(dir / "text.jar", "not a zip");
  // Stored without compression so that the bytes "plain" can be found in the archive and altered
  // below. The replacement has the same length, so sizes and offsets stay right and the checksum
  // alone no longer matches.
  test_support::write_zip(dir / "crc.jar",
                          {{.name = "one.so", .bytes = "plain", .deflate = false}});
  std::string bytes = test_support::read_file(dir / "crc.jar");
  bytes.replace(bytes.find("plain"), 5, "PLAIN");
  test_support::write_file(dir / "crc.jar", bytes);
  test_support::write_zip(dir / "good.jar", {{.name = "one.so", .bytes = "x"}});

  struct Case {
    const char* jar;
    bool blocked_target;  // a folder stands where the native file goes
    bool names_the_jar;
  };
  const Case cases[] = {
      {"text.jar", false, true},
      {"crc.jar", false, true},
      {"good.jar", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jar);
    test_support::TempDir out;
    if (c.blocked_target) fs::create_directory(out / "one.so");
    auto extracted = game::extract_natives(dir / c.jar, out.path(), platform::linux_x64());
    ASSERT_FALSE(extracted);
    const std::string named = "Не читается архив системной библиотеки " + (dir / c.jar).string();
    // Comparing two truth values covers both directions: good.jar must not be blamed when the
    // target file is what cannot be written.
    EXPECT_EQ(extracted.error().outermost() == named, c.names_the_jar) << extracted.error().whole();
    EXPECT_EQ(extracted.error().chain().size(), c.names_the_jar ? 2u : 1u)
        << extracted.error().whole();
  }
}

}  // namespace
