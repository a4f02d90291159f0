/*
 * Checks which files in a game's mods folder count as the skin loader mod, and how the mod's JSON
 * configuration gets the site's skin source at the head of its `loadlist`. The fixture starts each
 * test with a temporary game folder holding a mod jar and with a client of a fake site. A test
 * writes a configuration, or leaves it absent, runs the sync and reads the file back. Some tests
 * compare parsed values; others compare exact text, to tell an untouched file from an equivalent
 * rewrite.
 */
#include "cloud/skin_loadlist.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "cloud/skin_config_file.hpp"
#include "cloud/skin_loader_jar.hpp"
#include "fake_site.hpp"
#include "support/golden.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using cloud_test::FakeSite;
using storage::JsonValue;
using test_support::read_file;
using test_support::write_file;

// Builds the entry as text, not through the JSON library, so a test controls its exact bytes; the
// origin is followed by `/csl/` to make the root.
std::string site_entry_text(const std::string& origin) {
  return R"({"name": "TorvishSkins", "type": "CustomSkinAPI", "root": ")" + origin + R"(/csl/"})";
}

class SkinLoadlist : public ::testing::Test {
 protected:
  // Without a jar that counts, the sync succeeds and writes nothing, so tests that expect a
  // written file depend on this. The content is no real archive: recognition goes by the name and
  // the kind of file.
  void SetUp() override { write_file(game / "mods" / "CustomSkinLoader_Fabric-14.20.jar", "jar"); }

  Status sync() { return cloud::sync_skin_loadlist(client, game.path()); }
  fs::path config() const { return cloud::skin_config_path(game.path()); }
  // The `loadlist` of the configuration as the mod would read it (null when unreadable).
  JsonValue loadlist_on_disk() const {
    auto document = storage::parse_json(read_file(config()));
    return document ? (*document)["loadlist"] : JsonValue();
  }

  FakeSite fake;
  // Must stay below `fake`, because members are initialized in declaration order and this one is
  // made from it. Making the client sends no request: the test of a game without the mod still
  // counts zero.
  cloud::SiteClient client = fake.healthy_client();
  test_support::TempDir game;
};

TEST(SkinLoaderJar, NamesAndFilesThatCount) {
  test_support::TempDir dir;
  write_file(dir / "target.bin", "jar");
  fs::create_directory(dir / "folder");
  // A name counts when it contains `customskinloader` and ends in `.jar`, both in any letter case,
  // so a prefix or suffix around the mod's name is fine but `.jar.disabled` is not. The entry must
  // also be a file or a link that leads to one; a folder, a link to a folder and a dangling link
  // fail. A byte that is not UTF-8 in the name does not spoil the match.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool counts;
  } cases[] = {
      {"CustomSkinLoader_Fabric-14.20.jar", [](const fs::path& p) { write_file(p, "j"); }, true},
      {"TorvishSkins-CustomSkinLoader.jar", [](const fs::path& p) { write_file(p, "j"); }, true},
      {"MY-CUSTOMSKINLOADER.JAR", [](const fs::path& p) { write_file(p, "j"); }, true},
      {"customskinloader.Jar", [](const fs::path& p) { write_file(p, "j"); }, true},
      {"customskinloader.zip", [](const fs::path& p) { write_file(p, "j"); }, false},
      {"customskinloader.jar.disabled", [](const fs::path& p) { write_file(p, "j"); }, false},
      {"customskinloader", [](const fs::path& p) { write_file(p, "j"); }, false},
      {"skins.jar", [](const fs::path& p) { write_file(p, "j"); }, false},
      {"CustomSkinLoader.jar", [](const fs::path& p) { fs::create_directory(p); }, false},
      {"customskinloader.jar",
       [&](const fs::path& p) { fs::create_symlink(dir / "target.bin", p); }, true},
      {"customskinloader-folder.jar",
       [&](const fs::path& p) { fs::create_directory_symlink(dir / "folder", p); }, false},
      {"customskinloader-dangling.jar",
       [&](const fs::path& p) { fs::create_symlink(dir / "nothing", p); }, false},
      {"Customskinloader-\xff.jar", [](const fs::path& p) { write_file(p, "j"); }, true},
  };
  for (const auto& c : cases) {
    // Each case has its own parent folder, so the listing holds just the entry under test and
    // `front()` is that entry.
    const fs::path mods = dir / c.name / "mods";
    fs::create_directories(mods);
    c.make(mods / c.name);
    const auto listed = platform::readable_folder_entries(mods);
    // This holds for the dangling link and the folder too: the listing keeps them, and it is the
    // predicate that turns them down.
    ASSERT_EQ(listed.size(), 1u) << c.name;
    EXPECT_EQ(cloud::is_skin_loader_jar(mods, listed.front()), c.counts) << c.name;
    EXPECT_EQ(cloud::first_folder_entry(mods, cloud::is_skin_loader_jar).has_value(), c.counts)
        << c.name;
  }
}

TEST_F(SkinLoadlist, AGameWithoutTheModIsLeftAsItIs) {
  const struct {
    const char* name;
    std::function<void(const fs::path& mods)> make;
  } cases[] = {
      {"no mods folder", [](const fs::path&) {}},
      {"mods is a file", [](const fs::path& mods) { write_file(mods, "x"); }},
      {"only other files",
       [](const fs::path& mods) {
         write_file(mods / "customskinloader.zip", "z");
         write_file(mods / "skins.jar", "z");
         fs::create_directories(mods / "CustomSkinLoader.jar");
       }},
  };
  for (const auto& c : cases) {
    // Takes away the jar from `SetUp`, which would otherwise make the game count as having the
    // mod.
    fs::remove_all(game / "mods");
    c.make(game / "mods");
    ASSERT_TRUE(sync()) << c.name;
    EXPECT_FALSE(fs::exists(game / "CustomSkinLoader")) << c.name;
  }
  // Not even the site's origin was needed: its probe never ran.
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST_F(SkinLoadlist, WritesTheSiteEntryFirstAndKeepsTheRestSorted) {
  const struct {
    const char* golden;
    std::string before;  // empty: no file
  } cases[] = {
      {"skin-loadlist-new-file.json", ""},
      {"skin-loadlist-old-site-entries.json",
       R"({"loadlist": [{"name": "Torvish", "type": "CustomSkinAPI", "root": "https://old.example/csl/"},
                        {"name": "Mojang", "type": "MojangAPI"},
                        {"name": "TorvishSkins", "type": "Legacy", "skin": "x.png"}]})"},
      {"skin-loadlist-first-entry-with-extra-member.json",
       R"({"loadlist": [{"name": "TorvishSkins", "type": "CustomSkinAPI", "root": ")" +
           cloud_test::kOrigin +
           R"(/csl/", "enable": true}, {"name": "Mojang", "type": "MojangAPI"}]})"},
      {"skin-loadlist-empty-list.json", R"({"loadlist": []})"},
      {"skin-loadlist-other-members.json",
       R"({"version": "14.20", "loadlist": [7, null, {"name": 3}, {"type": "Legacy"},
           {"name": "torvish", "type": "Legacy"}], "enableDynamicSkull": true,
           "cache": {"z": 1, "a": [{"y": 2, "b": 3}]}})"},
  };
  for (const auto& c : cases) {
    // Drops what the previous case wrote, so a case with an empty `before` really starts without a
    // configuration.
    fs::remove_all(game / "CustomSkinLoader");
    if (!c.before.empty()) write_file(config(), c.before);
    ASSERT_TRUE(sync()) << c.golden;
    EXPECT_GOLDEN(c.golden, cloud_test::with_origins_named(read_file(config())));
  }
}

TEST_F(SkinLoadlist, AListLedByTheExactSiteEntryIsNotRewritten) {
  // Odd spacing and a later duplicate stay as they are.
  const std::string text = R"({"loadlist":[)" + site_entry_text(cloud_test::kOrigin) + "," +
                           site_entry_text(cloud_test::kOrigin) + R"(],  "z": 1})";
  write_file(config(), text);
  ASSERT_TRUE(sync());
  // Comparing bytes rather than parsed values is what shows that nothing was written: a rewrite
  // could keep the same JSON and still lose the two spaces before `"z"`.
  EXPECT_EQ(read_file(config()), text);
}

TEST_F(SkinLoadlist, AnotherOriginReplacesTheSiteEntry) {
  // This run's probe finds the site unhealthy and takes the fallback origin.
  FakeSite unhealthy;
  unhealthy.site.serve("GET", "/health", test_support::FakeReply::json(503, "{}"));
  // A failed health probe is no error for the client; it only changes which origin the entry gets.
  const auto fallback_client = cloud::site_config_new(unhealthy.config()).value();
  ASSERT_TRUE(cloud::sync_skin_loadlist(fallback_client, game.path()));
  EXPECT_NE(read_file(config()).find(cloud_test::kFallback + "/csl/"), std::string::npos);

  // The second sync works on the file left by the first, now with the healthy origin. The result
  // has two entries, not three: the fallback entry is replaced, and the Mojang entry that came
  // with the new file stays behind it.
  ASSERT_TRUE(sync());
  EXPECT_EQ(loadlist_on_disk(), JsonValue::array({cloud::site_skin_api_source(cloud_test::kOrigin),
                                                  {{"name", "Mojang"}, {"type", "MojangAPI"}}}));
}

TEST_F(SkinLoadlist, AnUnusableDocumentIsRefusedAndLeftByteForByte) {
  // These all parse as JSON but have no array under `loadlist`. A missing or null list is refused
  // just like one of the wrong type, and is not treated as an empty list.
  for (const std::string text : {"null", " [ ] ", "12", "\"loadlist\"", "{}", R"({"loadlist": {}})",
                                 R"({"loadlist": null})"}) {
    write_file(config(), text);
    auto synced = sync();
    ASSERT_FALSE(synced) << text;
    EXPECT_EQ(synced.error().whole(), "Не читается список источников скинов.") << text;
    EXPECT_EQ(read_file(config()), text);
  }
  // These are not JSON at all. An empty file belongs here and is not taken for an absent one,
  // which would be created. Only the outermost text is compared, as it names the file; the causes
  // beneath it are left open.
  for (const std::string text : {"{", ""}) {
    write_file(config(), text);
    auto synced = sync();
    ASSERT_FALSE(synced) << text;
    EXPECT_EQ(synced.error().outermost(), "Не читается файл " + config().string()) << text;
    EXPECT_EQ(read_file(config()), text);
  }
}

// The mod's configuration is a free value: a repeated member counts with its
// last value, as the mod itself reads it.
TEST_F(SkinLoadlist, ARepeatedMemberCountsWithItsLastValue) {
  // If the first value counted, the `{}` would be refused as in the test above. The sync succeeds
  // because the later array wins, and its Mojang entry is kept after the site's.
  write_file(config(),
             R"({"loadlist": {}, "loadlist": [{"name": "Mojang", "type": "MojangAPI"}]})");
  ASSERT_TRUE(sync());
  EXPECT_EQ(loadlist_on_disk(), JsonValue::array({cloud::site_skin_api_source(cloud_test::kOrigin),
                                                  {{"name", "Mojang"}, {"type", "MojangAPI"}}}));
}

}  // namespace
