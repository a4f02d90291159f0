/*
 * Runs cloud::install_site_textures against an in-process site and a temporary game folder, and
 * checks the files it leaves behind. The call asks for the player's profile, downloads the skin
 * and, if the profile names one, the cape, then puts the player's entry at the head of the mod's
 * loadlist. SetUp prepares a complete successful case, and the tests replace one part of it, such
 * as a reply or the configuration. The list is changed last, so the failing cases compare it with
 * its earlier text. Requests are counted as well, to show where the call stopped.
 */
#include "cloud/site_textures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cloud/site_request.hpp"
#include "cloud/skin_config_file.hpp"
#include "cloud/skin_loadlist.hpp"
#include "fake_site.hpp"
#include "support/golden.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using cloud_test::FakeSite;
using storage::JsonValue;
using test_support::FakeReply;
using test_support::read_file;
using test_support::write_file;

// PNG's fixed eight opening bytes.
const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// Not a decodable image, just the signature and a label that tells the stored files apart.
std::string png(std::string_view label) { return kSignature + std::string(label); }

JsonValue mojang_entry() { return {{"name", "Mojang"}, {"type", "MojangAPI"}}; }

// A game folder whose mod configuration lists the site and Mojang, and a site
// that knows Steve's slim skin and cape.
class SiteTextures : public ::testing::Test {
 protected:
  // Also called directly by one test to restore the default replies; it rewrites the configuration
  // with the same content and leaves the texture folder alone.
  void SetUp() override {
    write_config(
        {{"loadlist", {cloud::site_skin_api_source(cloud_test::kOrigin), mojang_entry()}}});
    serve_profile(R"({"textures": {"skin": {"url": "s"}, "cape": {"url": "c"}, "slim": {}}})");
    serve_image("skin", FakeReply::bytes(png("skin"), "image/png"));
    serve_image("cape", FakeReply::bytes(png("cape"), "image/png"));
  }

  void write_config(const JsonValue& document) const { write_file(config(), document.dump()); }
  JsonValue loadlist() const {
    auto document = storage::parse_json(read_file(config()));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The fallback below covers the failed case.
    EXPECT_TRUE(document);
    return document ? (*document)["loadlist"] : JsonValue();
  }
  void serve_profile(std::string body, int status = 200, std::string nickname = "Steve") {
    fake.site.serve("GET", "/csl/" + nickname + ".json", FakeReply::json(status, std::move(body)));
  }
  void serve_image(const std::string& kind, FakeReply reply,
                   const std::string& nickname = "Steve") {
    fake.site.serve("GET", "/csl/textures/" + nickname + "/" + kind + ".png", std::move(reply));
  }
  Status install(std::string_view nickname = "Steve") {
    return cloud::install_site_textures(client, game.path(), nickname);
  }

  fs::path config() const { return cloud::skin_config_path(game.path()); }
  // With an empty file name this is the player's own folder, which some tests use to clear it.
  fs::path texture(std::string_view nickname, std::string_view file) const {
    return game.path() / "CustomSkinLoader" / "TorvishSkins" / nickname / file;
  }
  // Counts since the fixture was made, so a test with several rounds has to compare differences.
  std::size_t image_requests(const std::string& kind, const std::string& nickname = "Steve") const {
    return fake.site.requests_to("/csl/textures/" + nickname + "/" + kind + ".png").size();
  }

  FakeSite fake;
  // Initialized from fake and therefore placed after it.
  cloud::SiteClient client = fake.healthy_client();
  test_support::TempDir game;
};

TEST_F(SiteTextures, StoresBothImagesAndPutsThePlayerFirst) {
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().whole();
  EXPECT_EQ(read_file(texture("Steve", "skin.png")), png("skin"));
  EXPECT_EQ(read_file(texture("Steve", "cape.png")), png("cape"));
  // The new entry goes in front, and the two that were there keep their order.
  EXPECT_EQ(loadlist(),
            JsonValue::array({cloud::user_texture_source("Steve", true),
                              cloud::site_skin_api_source(cloud_test::kOrigin), mojang_entry()}));
  // Origins are replaced by names first, so the stored file does not depend on their values.
  EXPECT_GOLDEN("skin-textures-loadlist.json", cloud_test::with_origins_named(read_file(config())));

  const auto profile = fake.site.requests_to("/csl/Steve.json");
  ASSERT_EQ(profile.size(), 1u);
  // The profile request carries an empty cookie, whereas the image requests below carry none at
  // all.
  EXPECT_EQ(profile[0].header("Cookie"), "cv_session=");
  for (const auto& request : fake.site.requests_to("/csl/textures/Steve/skin.png")) {
    EXPECT_EQ(request.header("Cookie"), std::nullopt);
  }
}

TEST_F(SiteTextures, NicknamesOutsideTheRulesAskNothing) {
  // Three to sixteen ASCII letters, digits or underscores are allowed: "ab" has 2 and the long one
  // 17. One Steve is spelled with a Cyrillic letter. Windows device names are refused in either
  // case, while con_ and COM0 below pass because they are not on that list.
  for (const std::string nickname : {"ab", "abcdefghijklmnopq", "Stеve", "Ste-ve", "Ste ve", "",
                                     "con", "CON", "com1", "Lpt9", "../x"}) {
    auto installed = install(nickname);
    ASSERT_FALSE(installed) << nickname;
    EXPECT_EQ(installed.error().whole(), "Некорректный ник для текстур.") << nickname;
  }
  EXPECT_EQ(fake.request_count(), 0u);
  for (const std::string nickname : {"abc", "abcdefghijklmnop", "Steve_2", "con_", "COM0"}) {
    EXPECT_TRUE(cloud::is_texture_nickname(nickname)) << nickname;
  }
}

TEST_F(SiteTextures, TheProfileDecidesTheModelAndTheCape) {
  const struct {
    const char* profile;
    const char* model;
    bool cape;
  } cases[] = {
      {R"({"textures": {}})", "default", false},
      {R"({"textures": {"slim": null}})", "slim", false},
      {R"({"textures": {"slim": false, "cape": null}})", "slim", true},
      {R"({"textures": {"skin": 1, "cape": "no"}, "slim": true})", "default", true},
  };
  for (const auto& c : cases) {
    // An older cape lies there at the start of each round, so the rows without a cape show that it
    // gets removed.
    write_file(texture("Steve", "cape.png"), png("an older cape"));
    serve_profile(c.profile);
    // Taken before the call because the site's record grows from round to round.
    const std::size_t capes = image_requests("cape");
    ASSERT_TRUE(install()) << c.profile;
    EXPECT_EQ(loadlist()[0]["model"], c.model) << c.profile;
    EXPECT_EQ(fs::exists(texture("Steve", "cape.png")), c.cape) << c.profile;
    EXPECT_EQ(image_requests("cape"), capes + (c.cape ? 1 : 0)) << c.profile;
    EXPECT_EQ(read_file(texture("Steve", "skin.png")), png("skin")) << c.profile;
  }
}

TEST_F(SiteTextures, WithoutTheModsConfigurationNothingIsFetchedOrWritten) {
  // Takes the mod's configuration file along with the folder.
  fs::remove_all(game / "CustomSkinLoader");
  // No configuration is a success, not an error: the profile is still asked for, but no image is,
  // and the folder is not created again.
  ASSERT_TRUE(install());
  EXPECT_EQ(fake.site.requests_to("/csl/Steve.json").size(), 1u);
  EXPECT_EQ(image_requests("skin"), 0u);
  EXPECT_FALSE(fs::exists(game / "CustomSkinLoader"));
}

TEST_F(SiteTextures, ProfileRepliesThatEndTheCall) {
  const struct {
    const char* body;
    int status;
    std::string error;
  } cases[] = {
      {R"({"textures": {}})", 404, "Профиль текстур пока недоступен."},
      {R"({"textures": {}})", 302, "Профиль текстур пока недоступен."},
      {"[]", 200, "Пустой профиль текстур."},
      {"null", 200, "Пустой профиль текстур."},
      {R"({"skin": {}})", 200, "Пустой профиль текстур."},
      {R"({"textures": []})", 200, "Пустой профиль текстур."},
      {R"({"textures": null})", 200, "Пустой профиль текстур."},
  };
  // Read once, since no row is supposed to change it.
  const std::string list_before = read_file(config());
  for (const auto& c : cases) {
    serve_profile(c.body, c.status);
    auto installed = install();
    ASSERT_FALSE(installed) << c.body;
    EXPECT_EQ(installed.error().whole(), c.error) << c.body;
  }
  // Text that is not JSON fails while the reply is being read, before the profile checks, and so
  // has a different outermost text.
  serve_profile("<html>", 200);
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().outermost(), "Некорректный ответ сайта.");
  EXPECT_EQ(image_requests("skin"), 0u);
  EXPECT_EQ(read_file(config()), list_before);
}

TEST_F(SiteTextures, ImagesThatAreRefusedLeaveTheListAsItWas) {
  // The signature's 8 bytes and limit - 7 more make one byte over the limit.
  const std::string over_limit = kSignature + std::string(cloud::kSiteTextureLimit - 7, 'x');
  const struct {
    const char* kind;
    FakeReply reply;
    std::string error;  // empty: the HTTP client's own
  } cases[] = {
      {"skin", FakeReply::json(404, ""), "Не удалось скачать текстуру TorvishSkins."},
      {"skin", FakeReply::redirect(302, "/images/alex.png"),
       "Не удалось скачать текстуру TorvishSkins."},
      {"skin", FakeReply::bytes(kSignature.substr(0, 7), "image/png"),
       "Получен файл, отличный от PNG."},
      {"skin", FakeReply::bytes("<!DOCTYPE html><html></html>", "text/html"),
       "Получен файл, отличный от PNG."},
      {"skin", FakeReply::bytes(over_limit, "image/png"), ""},
      {"cape", FakeReply::json(500, ""), "Не удалось скачать текстуру TorvishSkins."},
      {"cape", FakeReply::bytes("GIF89a...", "image/gif"), "Получен файл, отличный от PNG."},
  };
  for (const auto& c : cases) {
    // Known old files are put back for each row, so that a changed skin or cape can be traced to
    // this row's call.
    fs::remove_all(texture("Steve", ""));
    write_file(texture("Steve", "skin.png"), png("old skin"));
    write_file(texture("Steve", "cape.png"), png("old cape"));
    const std::string list_before = read_file(config());
    // Resets both image replies, otherwise a refused skin from an earlier row would still be
    // served in the cape rows. The bad reply has to be set after this.
    SetUp();
    serve_image(c.kind, c.reply);
    auto installed = install();
    ASSERT_FALSE(installed) << c.kind << " " << c.error;
    if (!c.error.empty()) {
      EXPECT_EQ(installed.error().whole(), c.error);
    }
    EXPECT_EQ(read_file(config()), list_before) << c.kind << " " << c.error;
    // A failed skin leaves the cape alone; a failed cape keeps the new skin.
    EXPECT_EQ(read_file(texture("Steve", "skin.png")),
              c.kind == std::string("skin") ? png("old skin") : png("skin"));
    // The old cape survives in the skin rows because the call ended before reaching it, and in the
    // cape rows because a refused download does not overwrite it.
    EXPECT_EQ(read_file(texture("Steve", "cape.png")), png("old cape"));
  }
  // Exactly the limit is accepted.
  SetUp();
  // The signature's 8 bytes and limit - 8 more give exactly the limit.
  serve_image("skin",
              FakeReply::bytes(png(std::string(cloud::kSiteTextureLimit - 8, 'x')), "image/png"));
  ASSERT_TRUE(install());
  EXPECT_EQ(fs::file_size(texture("Steve", "skin.png")), cloud::kSiteTextureLimit);
}

TEST_F(SiteTextures, AnotherPlayersEntryIsReplacedAndTheirFolderStays) {
  serve_profile(R"({"textures": {}})", 200, "Alex");
  serve_image("skin", FakeReply::bytes(png("alex"), "image/png"), "Alex");
  // Puts Alex's entry at the head of the list, which is the one Steve's install has to take out
  // later.
  ASSERT_TRUE(install("Alex"));
  // A nickname that only begins like a player's entry is not one.
  JsonValue list = loadlist();
  list.push_back({{"name", "TorvishSkins"}, {"type", "Legacy"}});
  list.push_back({{"name", "TorvishSkins ·Alex"}});
  // Alex's real entry is still in this list, together with the two that merely resemble it.
  write_config({{"loadlist", list}});

  ASSERT_TRUE(install("Steve"));
  EXPECT_EQ(loadlist(), JsonValue::array({cloud::user_texture_source("Steve", true),
                                          cloud::site_skin_api_source(cloud_test::kOrigin),
                                          mojang_entry(),
                                          {{"name", "TorvishSkins"}, {"type", "Legacy"}},
                                          {{"name", "TorvishSkins ·Alex"}}}));
  // Only the list entry is replaced; the files downloaded for Alex remain on disk.
  EXPECT_EQ(read_file(texture("Alex", "skin.png")), png("alex"));
}

TEST_F(SiteTextures, AnUnusableListFailsAfterTheImagesAndIsLeftAsItWas) {
  // Each text is valid JSON without a loadlist array. Having such a file is an error, unlike
  // having no file at all.
  for (const std::string text : {"null", R"({"loadlist": 1})", "{}", "[]"}) {
    write_file(config(), text);
    // Clears the skin of the round before, so the check below proves that this round downloaded it
    // before the list failed.
    fs::remove_all(texture("Steve", ""));
    auto installed = install();
    ASSERT_FALSE(installed) << text;
    EXPECT_EQ(installed.error().whole(), "Не читается список источников скинов.") << text;
    EXPECT_EQ(read_file(config()), text);
    EXPECT_EQ(read_file(texture("Steve", "skin.png")), png("skin")) << text;
  }
  // Cut-off JSON fails one step earlier, in reading the file, and the error names the path.
  write_file(config(), "{");
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().outermost(), "Не читается файл " + config().string());
}

}  // namespace
