/*
 * Checks how a profile and its parents are loaded into a chain, how values are looked up along it,
 * and how installed versions are judged, listed and sorted. Most tests write profiles into a
 * temporary Minecraft folder and then call the loader or the listing on its path. The chain runs
 * from the root to the requested profile, and lookups go the other way, so a child overrides its
 * parents. Being launchable depends on those lookups and on the root's jar.
 */
#include "game/version_chain.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "game/installed_versions.hpp"
#include "minecraft_folder.hpp"

namespace {

using game_test::MinecraftFolder;
using storage::JsonValue;

// Cycles, chains that are too long and unacceptable ids share this message; a missing or
// unreadable profile has its own.
const char* const kBadChain = "Некорректная цепочка версий Minecraft.";

// Keeps the chain's order, so the root's id comes first.
std::vector<std::string> ids_of(const game::VersionChain& chain) {
  std::vector<std::string> ids;
  for (const auto& profile : chain) ids.push_back(profile.id);
  return ids;
}

// p1 inherits from p2 … up to p<length>, which is the root.
void write_linear_chain(const MinecraftFolder& folder, int length) {
  for (int i = 1; i <= length; ++i) {
    JsonValue profile = {{"id", "p" + std::to_string(i)}};
    // The last profile gets no parent, which ends the walk. With length 8, p1 to p7 name the next
    // one and p8 is the root.
    if (i < length) profile["inheritsFrom"] = "p" + std::to_string(i + 1);
    folder.write_profile("p" + std::to_string(i), profile);
  }
}

TEST(VersionChain, RootComesFirstAndTheFolderNameIsTheId) {
  MinecraftFolder folder;
  folder.write_profile("forge-1.20.1", {{"id", "something else"}, {"inheritsFrom", "1.20.1"}});
  folder.write_profile("1.20.1", {{"id", "1.20.1"}, {"inheritsFrom", 12}});
  auto chain = game::load_version_chain(folder.path(), "forge-1.20.1");
  ASSERT_TRUE(chain) << chain.error().whole();
  // A parent named by a number ends the walk.
  EXPECT_EQ(ids_of(*chain), (std::vector<std::string>{"1.20.1", "forge-1.20.1"}));
  // Only the chain's id comes from the folder name; the document keeps the id it was written with.
  EXPECT_EQ(chain->back().document["id"], "something else");
}

TEST(VersionChain, EightProfilesLoadAndNineAreTooMany) {
  MinecraftFolder eight;
  write_linear_chain(eight, 8);
  auto chain = game::load_version_chain(eight.path(), "p1");
  ASSERT_TRUE(chain) << chain.error().whole();
  EXPECT_EQ(chain->size(), 8u);
  // Loading started at p1, so p8 is the last profile reached and the first in the chain.
  EXPECT_EQ(chain->front().id, "p8");

  MinecraftFolder nine;
  write_linear_chain(nine, 9);
  auto too_long = game::load_version_chain(nine.path(), "p1");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().whole(), kBadChain);
}

TEST(VersionChain, Failures) {
  MinecraftFolder folder;
  // A profile that names itself and a pair that name each other must both end in an error rather
  // than an endless walk.
  folder.write_profile("self", {{"inheritsFrom", "self"}});
  folder.write_profile("a", {{"inheritsFrom", "b"}});
  folder.write_profile("b", {{"inheritsFrom", "a"}});
  folder.write_profile("orphan", {{"inheritsFrom", "gone"}});
  folder.write_profile("bad-parent", {{"inheritsFrom", "../x"}});
  folder.write_profile_text("broken", "{\"id\": ");
  folder.write_profile("child-of-broken", {{"inheritsFrom", "broken"}});

  // The has_cause field tells whether the error wraps a lower one, as a failed read or parse does,
  // or is a plain refusal.
  struct Case {
    const char* id;
    std::string outermost;
    bool has_cause;
  };
  const std::string missing_gone =
      "Профиль gone не найден. Проверьте локальный каталог Minecraft в настройках.";
  // No profile called "with space" was written, yet the answer is the bad chain message and not
  // the one for a missing profile, so the id is checked before its file is looked for.
  const Case cases[] = {
      {"self", kBadChain, false},       {"a", kBadChain, false},
      {"with space", kBadChain, false}, {"bad-parent", kBadChain, false},
      {"orphan", missing_gone, true},   {"child-of-broken", "Не читается профиль broken.", true},
  };
  for (const auto& c : cases) {
    auto chain = game::load_version_chain(folder.path(), c.id);
    ASSERT_FALSE(chain) << c.id;
    EXPECT_EQ(chain.error().outermost(), c.outermost) << c.id;
    // The text of the cause is not compared, only that there is one beneath the outermost message.
    EXPECT_EQ(chain.error().chain().size() > 1, c.has_cause) << c.id;
  }
}

TEST(VersionChain, NearestValueStopsAtTheFirstProfileHoldingTheKey) {
  game::VersionChain chain = {
      {"root", {{"mainClass", "net.Root"}, {"jar", "root"}}},
      {"middle", JsonValue::array()},  // not an object: passed over
      {"child", {{"mainClass", 5}}},
  };
  // The child's number is returned although it is not a usable class name; the lookup does not go
  // on to net.Root. Callers have to check the type themselves.
  EXPECT_EQ(*game::nearest_value(chain, "mainClass"), 5);
  EXPECT_EQ(*game::nearest_value(chain, "jar"), "root");
  // A key that no profile holds gives a null pointer, so callers must test the result before using
  // it.
  EXPECT_EQ(game::nearest_value(chain, "assetIndex"), nullptr);
}

// A vanilla root with its jar and a Forge child, as an installed pair looks.
void write_forge_pair(const MinecraftFolder& folder, bool with_root_jar) {
  folder.write_profile("1.20.1", {{"mainClass", "net.minecraft.client.main.Main"},
                                  {"arguments", {{"game", JsonValue::array()}}}});
  // The child has no game arguments and no jar of its own, so it can be launchable only through
  // its parent.
  folder.write_profile(
      "1.20.1-forge",
      {{"inheritsFrom", "1.20.1"}, {"mainClass", "cpw.mods.bootstraplauncher.BootstrapLauncher"}});
  if (with_root_jar) folder.write_client_jar("1.20.1");
}

TEST(InstalledVersions, LaunchableNeedsMainClassGameArgumentsAndTheRootJar) {
  MinecraftFolder with_jar;
  write_forge_pair(with_jar, true);
  EXPECT_TRUE(game::is_launchable_version(with_jar.path(), "1.20.1-forge"));

  // The profiles are the same as above, so only the missing root jar can change the answer.
  MinecraftFolder without_jar;
  write_forge_pair(without_jar, false);
  EXPECT_FALSE(game::is_launchable_version(without_jar.path(), "1.20.1-forge"));

  MinecraftFolder folder;
  folder.write_client_jar("legacy");
  folder.write_profile("legacy", {{"mainClass", "net.Main"}, {"minecraftArguments", "--demo"}});
  folder.write_client_jar("no-args");
  // Having an arguments object is not enough: this one holds only jvm and no game list.
  folder.write_profile("no-args", {{"mainClass", "net.Main"}, {"arguments", {{"jvm", {}}}}});
  folder.write_client_jar("number-main");
  folder.write_profile("number-main", {{"mainClass", 1}, {"minecraftArguments", "x"}});
  // The parent has a good mainClass, arguments and a jar, but the nearest mainClass is the number
  // 1, so the child is refused.
  folder.write_profile("child-number-main", {{"inheritsFrom", "legacy"}, {"mainClass", 1}});
  EXPECT_TRUE(game::is_launchable_version(folder.path(), "legacy"));
  EXPECT_FALSE(game::is_launchable_version(folder.path(), "no-args"));
  EXPECT_FALSE(game::is_launchable_version(folder.path(), "number-main"));
  EXPECT_FALSE(game::is_launchable_version(folder.path(), "child-number-main"));
  // A version with no folder at all gives false rather than an error.
  EXPECT_FALSE(game::is_launchable_version(folder.path(), "missing"));
}

TEST(InstalledVersions, ListingIsInDescendingByteOrderWithoutGeneratedFabricProfiles) {
  MinecraftFolder folder;
  // The generated profile gets a jar and a complete document like the others, so only its name can
  // keep it out of the list.
  for (std::string id : {"1.20.1", "1.9", "1.21.1", "torvish-fabric-0.16.9-1.21.1"}) {
    folder.write_client_jar(id);
    folder.write_profile(id, {{"mainClass", "net.Main"}, {"minecraftArguments", "--demo"}});
  }
  // These three must be left out: a version without its jar, a plain file among the folders, and a
  // folder whose name is not valid UTF-8.
  folder.write_profile("no-jar", {{"mainClass", "net.Main"}, {"minecraftArguments", "--demo"}});
  test_support::write_file(folder / "versions" / "stray-file", "x");
  test_support::write_file(folder / "versions" / "bad\xFFname" / "x", "x");
  // Bytes are compared from the left, so 1.9 precedes 1.21.1 because 9 is greater than 2.
  EXPECT_EQ(game::list_installed_versions(folder.path()),
            (std::vector<std::string>{"1.9", "1.21.1", "1.20.1"}));

  // Nothing was written here, so even the versions folder is absent, and the listing is empty.
  MinecraftFolder empty;
  EXPECT_TRUE(game::list_installed_versions(empty.path()).empty());
}

// An entry the system could not read is passed over; the entries after it
// still count.
TEST(InstalledVersions, AnUnreadableEntryIsSkippedAndTheListingGoesOn) {
  MinecraftFolder folder;
  // Both versions are complete on disk, so a name lost below can only be lost through the
  // unreadable entry.
  for (std::string id : {"1.20.1", "1.21.1"}) {
    folder.write_client_jar(id);
    folder.write_profile(id, {{"mainClass", "net.Main"}, {"minecraftArguments", "--demo"}});
  }
  const platform::ListedEntry unreadable = std::unexpected(AppError::from_errno(EIO));
  const auto version = [](const char* id) {
    return platform::ListedEntry(platform::FolderEntry{id, platform::EntryKind::folder});
  };
  // The kept names stay in the order of the entries, here ascending, so this step filters without
  // sorting.
  struct Case {
    const char* what;
    std::vector<platform::ListedEntry> entries;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"first", {unreadable, version("1.20.1"), version("1.21.1")}, {"1.20.1", "1.21.1"}},
      {"between", {version("1.20.1"), unreadable, version("1.21.1")}, {"1.20.1", "1.21.1"}},
      {"last", {version("1.21.1"), unreadable}, {"1.21.1"}},
      {"two", {unreadable, unreadable, version("1.21.1")}, {"1.21.1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(game::installed_version_names(folder.path(), c.entries), c.kept) << c.what;
  }
}

TEST(InstalledVersions, SortIsByBytesNotByVersionNumbers) {
  // The first byte 0xD0 sorts above the ASCII letters only when bytes compare as unsigned. Lower
  // case comes above upper case, and letters above digits.
  std::vector<std::string> ids = {"a", "\xD0\xAF", "B", "b", "1.10", "1.9"};
  game::sort_versions_descending(ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"\xD0\xAF", "b", "a", "B", "1.9", "1.10"}));
}

}  // namespace
