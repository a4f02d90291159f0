/*
 * Checks how a maps folder becomes a sorted list of worlds. Tables of plain strings cover the
 * order, the shown name and the id, with no disk access. The listing tests then build real folders
 * in a temporary folder of their own with `make_world`, list them through `listed` and compare
 * names, paths and ids, so no state passes between tests. The last tests hold the refusals, which
 * share one message.
 */
#include "user_maps/map_listing.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "user_maps/map_entry.hpp"

namespace {

namespace fs = std::filesystem;
using user_maps::MapEntry;

// Three letters of text are enough: a listed world needs the file to exist, not to hold real level
// data. Callers don't create the parent folders first, so `write_file` has to.
void make_world(const fs::path& folder) { test_support::write_file(folder / "level.dat", "nbt"); }

std::vector<std::string> names_of(const std::vector<MapEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

// A failed listing is recorded with its message and then becomes an empty vector, so the test goes
// on. Callers that index the result must assert its size first.
std::vector<MapEntry> listed(const fs::path& folder) {
  auto entries = user_maps::list_maps(folder);
  EXPECT_TRUE(entries) << entries.error().whole();
  return entries.value_or(std::vector<MapEntry>{});
}

TEST(MapOrder, LowerCaseKeysComparedAsBytesKeepingTheListingOrderOfEqualKeys) {
  struct Case {
    std::vector<std::string> listed;
    std::vector<std::string> shown;
  };
  // In the second case the keys matter: "Ё" (D0 81) is below "М" (D0 9C), but lower-cased "ё" (D1
  // 91) is above "м" (D0 BC), so "Мир" comes first. In the third, "b" and "B" share the key "b"
  // and stay as listed behind "a"; the fourth swaps them to show that neither case is preferred.
  const Case cases[] = {
      {{"beta", "Alpha", "alpha2"}, {"Alpha", "alpha2", "beta"}},
      // A Cyrillic first letter is a two-byte sequence, above every ASCII byte.
      {{"Мир", "zeta", "1st", "Ёлка"}, {"1st", "zeta", "Мир", "Ёлка"}},
      {{"b", "B", "a"}, {"a", "b", "B"}},
      {{"B", "b", "a"}, {"a", "B", "b"}},
      // The Kelvin sign lower-cases to "k".
      {{"\u212A", "k", "K"}, {"\u212A", "k", "K"}},
      {{"ab", "a"}, {"a", "ab"}},
      // The full mapping: "İ" becomes "i" and a combining dot, after "i".
      {{"İ", "i", "j"}, {"i", "İ", "j"}},
      // A final capital sigma becomes "ς", which sorts before "σ".
      {{"οδοσ", "ΟΔΟΣ"}, {"ΟΔΟΣ", "οδοσ"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<MapEntry> entries;
    // Nothing but the name differs between entries, so no other field can settle the order of
    // equal keys.
    for (const auto& name : c.listed) entries.push_back({"", name, {}});
    user_maps::sort_map_entries(entries);
    EXPECT_EQ(names_of(entries), c.shown) << ::testing::PrintToString(c.listed);
  }
}

// Trailing separators don't count, however many there are. A root or a path ending in ".." has no
// usable last component, so the whole path is shown. The byte FF is not valid UTF-8 and becomes EF
// BF BD, the encoding of U+FFFD.
TEST(MapNames, TheLastComponentAsWrittenOrTheWholePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/saves/World", "World"},   {"/home/u/saves/World/", "World"},
      {"/home/u/saves/World//", "World"}, {"/", "/"},
      {"/home/u/..", "/home/u/.."},       {"/saves/bad\xff", "bad\xEF\xBF\xBD"},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(user_maps::map_name_of(path), name) << path;
  }
}

// The expected ids are literals, so a change to the digest or to the bytes fed to it fails here.
// If invalid bytes were replaced first, the last three paths would all get the same id.
TEST(MapIds, TheDigestOfTheCanonicalPathsBytes) {
  const std::pair<const char*, const char*> cases[] = {
      // Valid UTF-8: the digest of its text, as it always was.
      {"/home/u/saves/Мир", "4bb6fbc36113ed0dd0cc816159fbabc07cef7d378fd9c85f558ac165ab9d57c5"},
      // Bytes that are not UTF-8 enter as they are, never as U+FFFD.
      {"/saves/twin-\xff", "ebcf25b51bb071f14bd0f8565ca74aad608b9ddd98cae2fbcc5634180a0121d7"},
      {"/saves/twin-\xfe", "5539991ba0291adb7a0aa12d9158015fca4de0beb7bcb273a5dc057792f39943"},
      {"/saves/twin-\uFFFD", "8f1e840a65b54f5fbd571f097e96bc1d142f733924cf80a0bbb8db3dc7ff8cbe"},
  };
  for (const auto& [path, id] : cases) {
    EXPECT_EQ(user_maps::map_id_of(path), id) << path;
  }
}

TEST(MapListing, OnlyRealSubFoldersWithARegularLevelDatAreWorlds) {
  test_support::TempDir dir;
  const fs::path saves = dir / "saves";
  make_world(saves / "beta");
  make_world(saves / "Alpha");
  make_world(saves / "alpha2");
  make_world(dir / "elsewhere");
  // The target lies outside `saves`, so its world could enter the list through this link alone.
  // The next folders each miss in one respect too: `level.dat` is a link, is a folder, or is
  // absent.
  fs::create_directory_symlink(dir / "elsewhere", saves / "linked");
  fs::create_directories(saves / "linked level");
  fs::create_symlink(dir / "elsewhere" / "level.dat", saves / "linked level" / "level.dat");
  fs::create_directories(saves / "folder level" / "level.dat");
  fs::create_directories(saves / "empty");
  test_support::write_file(saves / "level.txt", "a file");

  const auto entries = listed(saves);
  EXPECT_EQ(names_of(entries), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
  for (const auto& entry : entries) {
    // The expected side is made canonical as well, so the check holds even where the temporary
    // folder is itself reached through a link.
    EXPECT_EQ(entry.path, fs::canonical(saves / entry.name));
    EXPECT_EQ(entry.id, user_maps::map_id_of(entry.path));
    EXPECT_EQ(entry.id.size(), 64u);
  }
}

// The folder's own `level.dat` decides before its subfolders count; otherwise "nested" would be
// listed too.
TEST(MapListing, AFolderThatIsItselfAWorldIsTheOnlyEntry) {
  test_support::TempDir dir;
  const fs::path world = dir / "My World";
  make_world(world);
  make_world(world / "nested");
  const auto entries = listed(world);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "My World");
  EXPECT_EQ(entries[0].path, fs::canonical(world));
}

TEST(MapListing, TheSameWorldHasOneIdThroughEveryWrittenFormOfTheFolder) {
  test_support::TempDir dir;
  make_world(dir / "saves" / "World");
  fs::create_directory_symlink(dir / "saves", dir / "linked saves");
  const auto direct = listed(dir / "saves");
  ASSERT_EQ(direct.size(), 1u);
  // A link, a trailing separator and a path with "." and ".." all resolve to the same `saves`, so
  // the entry must come out equal each time.
  for (const fs::path& other : {dir / "linked saves", fs::path((dir / "saves").string() + "/"),
                                dir / "saves" / "." / "World" / ".."}) {
    const auto entries = listed(other);
    ASSERT_EQ(entries.size(), 1u) << other;
    EXPECT_EQ(entries[0], direct[0]) << other;
  }
  // The world folder as the map folder, through a link: the same id, the
  // link's own name.
  fs::create_directory_symlink(dir / "saves" / "World", dir / "World link");
  // A link to a world is skipped inside a listed folder but followed when it is the folder asked
  // for. The id comes from the resolved path, the name from the path as written.
  const auto itself = listed(dir / "World link");
  ASSERT_EQ(itself.size(), 1u);
  EXPECT_EQ(itself[0].id, direct[0].id);
  EXPECT_EQ(itself[0].name, "World link");
}

TEST(MapListing, NamesThatAreNotUnicodeAreShownWithReplacements) {
  test_support::TempDir dir;
  make_world(dir / "saves" / "caf\xe9");
  const auto entries = listed(dir / "saves");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "caf\xEF\xBF\xBD");
  // The path keeps the raw byte E9, since a path rebuilt from the shown name would point to
  // another folder.
  EXPECT_EQ(entries[0].path.filename().native(), "caf\xe9");
}

// Two worlds whose names differ only in bytes that are not UTF-8 are shown
// alike but stay two worlds.
TEST(MapListing, NamesThatDifferOnlyInInvalidBytesKeepTheirOwnIds) {
  test_support::TempDir dir;
  make_world(dir / "saves" / "twin-\xff");
  make_world(dir / "saves" / "twin-\xfe");
  const auto entries = listed(dir / "saves");
  ASSERT_EQ(entries.size(), 2u);
  // Both names give the same sort key and directory order is unspecified, so the test doesn't say
  // which twin comes first.
  EXPECT_EQ(names_of(entries), (std::vector<std::string>{"twin-\uFFFD", "twin-\uFFFD"}));
  EXPECT_NE(entries[0].id, entries[1].id);
  for (const auto& entry : entries) EXPECT_EQ(entry.id, user_maps::map_id_of(entry.path));
}

// An empty folder is a success with no entries, unlike a missing one.
TEST(MapListing, OnlyAnExistingAbsoluteFolderCanBeListed) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  fs::create_directories(dir / "empty");
  EXPECT_TRUE(listed(dir / "empty").empty());
  // A NUL ends the path for every system call: the folder before it, a
  // world and its saves, is not the folder that was written.
  make_world(dir / "specials" / "World");
  // Built by count, because appending the literal "\0" would add nothing: it reads as an empty C
  // string.
  const std::string nul(1, '\0');
  for (const fs::path& folder :
       {fs::path("saves"), fs::path("./saves"), fs::path(""), dir / "missing", dir / "file",
        fs::path((dir / "specials").string() + nul + "/etc"),
        fs::path((dir / "specials" / "World").string() + nul)}) {
    auto entries = user_maps::list_maps(folder);
    ASSERT_FALSE(entries) << folder;
    EXPECT_EQ(entries.error().whole(), "Выберите существующую папку с картами.") << folder;
  }
}

// The rules are passed in, so this runs on any platform. "C:" and "C:saves" depend on the drive's
// current folder, and "/home/u/saves" names no drive, so none of them is absolute.
TEST(MapListing, WindowsRulesNeedADriveWithASeparatorOrAShare) {
  for (const char* folder : {"saves", "C:", "C:saves", "/home/u/saves"}) {
    auto entries = user_maps::list_maps(folder, platform::PathRules::windows);
    ASSERT_FALSE(entries) << folder;
    EXPECT_EQ(entries.error().whole(), "Выберите существующую папку с картами.") << folder;
  }
}

}  // namespace
