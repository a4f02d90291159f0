/*
 * Covers the naming rules of a build archive: which entry paths may be unpacked, which names count
 * as the description, and what a description document may say. An entry name is normalised first
 * and then checked, and an accepted one yields the relative path to write to. The description is
 * JSON text that yields a name and a version or an error, and the tests compare the error's text.
 */
#include "pack/archive_paths.hpp"

#include <string>

#include <gtest/gtest.h>

#include "pack/build_description.hpp"

namespace {

// The tests run in an order that decides the message: components first, then the root.
// "readme/../x" is therefore an invalid path and not an unknown root name. A build folder needs a
// slash or something below it, so "mods" alone is refused, while a root file such as "icon.png"
// must have neither.
TEST(ArchiveEntryPath, AcceptsTheBuildsFoldersAndFilesOnly) {
  struct Case {
    std::string name;    // normalised
    std::string result;  // the relative path, or the refusal's text
  };
  const Case cases[] = {
      {"mods/a.jar", "mods/a.jar"},
      {"mods/", "mods"},
      {"saves/World/", "saves/World"},
      {"mods//", "Недопустимый путь."},  // only one trailing slash is dropped
      {"config/sub/deep/x.cfg", "config/sub/deep/x.cfg"},
      {"tv-cache/x", "tv-cache/x"},
      {"customnpcs/", "customnpcs"},
      {"addons/a", "addons/a"},
      {"shaderpacks/s.zip", "shaderpacks/s.zip"},
      {"resourcepacks/Pack/pack.mcmeta", "resourcepacks/Pack/pack.mcmeta"},
      {"icon.png", "icon.png"},
      {"hotbar.nbt", "hotbar.nbt"},
      {"options.txt", "options.txt"},
      {"optionsof.txt", "optionsof.txt"},
      {"optionsshaders.txt", "optionsshaders.txt"},
      {"additions_client_data.dat", "additions_client_data.dat"},
      {"config/папка/мир.txt", "config/папка/мир.txt"},
      {"mods", "Ожидалась папка сборки."},
      {"saves", "Ожидалась папка сборки."},
      {"icon.png/", "В корне архива допускаются только файлы сборки."},
      {"options.txt/x", "В корне архива допускаются только файлы сборки."},
      {"Mods/a.jar", "В корне архива допускаются только файлы сборки."},
      {"readme.txt", "В корне архива допускаются только файлы сборки."},
      {"versions/1.20/1.20.jar", "В корне архива допускаются только файлы сборки."},
      {"harbor.json/", "В корне архива допускаются только файлы сборки."},
      {"mods/../x", "Недопустимый путь."},
      {"mods/./x", "Недопустимый путь."},
      {"/mods/x", "Недопустимый путь."},
      {"mods//x", "Недопустимый путь."},
      {"C:/x", "Недопустимый путь."},
      {"", "Недопустимый путь."},
      {"/", "Недопустимый путь."},
      {"mods/con.txt", "Недопустимый путь."},
      {"mods/a.", "Недопустимый путь."},
      {"saves/World /level.dat", "Недопустимый путь."},
      {"mods/a?b", "Недопустимый путь."},
      {"mods/a\tb", "Недопустимый путь."},
      // The component test comes before the root tests.
      {"readme/../x", "Недопустимый путь."},
  };
  for (const auto& c : cases) {
    // The path or the error text lands in one string, so a single column can hold both outcomes.
    auto checked = pack::check_archive_entry_path(c.name);
    EXPECT_EQ(checked ? *checked : checked.error().whole(), c.result) << c.name;
  }
}

// Either kind of slash at the end marks a folder entry. Description names are case-sensitive and
// count only in the root.
TEST(ArchiveEntryName, BackslashesBecomeSlashesAndOnlyRootNamesDescribe) {
  EXPECT_EQ(pack::normalise_entry_name("mods\\a\\b.jar"), "mods/a/b.jar");
  EXPECT_TRUE(pack::is_folder_entry_name("mods\\"));
  EXPECT_TRUE(pack::is_folder_entry_name("mods/"));
  EXPECT_FALSE(pack::is_folder_entry_name("mods"));
  EXPECT_TRUE(pack::is_description_name("harbor.json"));
  EXPECT_TRUE(pack::is_description_name("corvantis.json"));
  EXPECT_FALSE(pack::is_description_name("Harbor.json"));
  EXPECT_FALSE(pack::is_description_name("config/harbor.json"));
}

// Spaces around a name are kept in the result and count towards the limit: one space and 80
// letters make 81 characters and are refused, although the trimmed name would fit.
TEST(BuildDescription, NameIsTrimmedOnlyForTheEmptyTestAndCountedInCharacters) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // Each of these letters takes two bytes in UTF-8, so the text is 160 bytes long and passes only
  // if characters are counted.
  const std::string cyrillic80 = [] {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "ж";
    return text;
  }();
  const Case cases[] = {
      {"Orchid", true},
      {"  Orchid  ", true},
      {std::string(80, 'a'), true},
      {cyrillic80, true},
      {std::string(81, 'a'), false},
      {cyrillic80 + "ж", false},
      {" " + std::string(80, 'a'), false},
      {"", false},
      {"   ", false},
      {"\u00a0\u3000\t", false},
  };
  for (const auto& c : cases) {
    // The document is built by the JSON writer so that names with a tab or other special
    // characters are escaped correctly.
    auto build = pack::parse_build_description(
        storage::to_compact_json(storage::JsonValue{{"name", c.name}, {"version", "1.20.1"}})
            .value());
    if (c.accepted) {
      ASSERT_TRUE(build) << c.name << ": " << build.error().whole();
      EXPECT_EQ(build->name, c.name);
    } else {
      ASSERT_FALSE(build) << c.name;
      EXPECT_EQ(build.error().whole(), "Укажите название сборки от 1 до 80 символов.") << c.name;
    }
  }
}

// A description may be an object, where unknown fields are ignored, or an array of exactly name
// and version. A repeated field, a missing one or text after the document is an error.
TEST(BuildDescription, DocumentAndVersionAreChecked) {
  struct Case {
    std::string text;
    std::string error;  // empty: accepted; else the start of the error
  };
  const Case cases[] = {
      {R"(["Orchid","1.20.1-forge-47.2.0"])", ""},
      {R"({"version":"1.20.1","name":"Orchid","note":[1]})", ""},
      {R"({"name":"Orchid","version":"1.20 1"})", "Недопустимый ID версии Minecraft в описании сборки."},
      {R"({"name":"Orchid","version":""})", "Недопустимый ID версии Minecraft в описании сборки."},
      {R"({"name":"Orchid","version":"con"})", "Недопустимый ID версии Minecraft в описании сборки."},
      {R"({"name":"Orchid","version":"../x"})", "Недопустимый ID версии Minecraft в описании сборки."},
      {R"({"name":"Orchid"})", "Ошибка в описании сборки.: missing field `version`"},
      {R"({"name":"Orchid","name":"Other","version":"1"})", "Ошибка в описании сборки.: "},
      {R"(["Orchid"])", "Ошибка в описании сборки.: invalid length 1, expected struct Build with 2 elements"},
      {R"({"name":"Orchid","version":"1.20.1"} x)", "Ошибка в описании сборки.: "},
      {"null", "Ошибка в описании сборки.: "},
      {"{", "Ошибка в описании сборки.: "},
  };
  for (const auto& c : cases) {
    auto build = pack::parse_build_description(c.text);
    if (c.error.empty()) {
      // The streamed message is evaluated only when the expectation fails, which is when there is
      // an error to read.
      EXPECT_TRUE(build) << c.text << ": " << build.error().whole();
    } else {
      ASSERT_FALSE(build) << c.text;
      // Only the start is compared, because some rows leave out the JSON parser's own wording.
      EXPECT_TRUE(build.error().whole().starts_with(c.error)) << c.text << ": " << build.error().whole();
    }
  }
}

}  // namespace
