/*
 * Drives cloud::fetch_profile_texture against an in-process site and pins down which replies count
 * as a player's skin or cape. A test registers replies on the fixture's site, makes the call
 * through the fixture's client, then checks both the returned value and the requests the site
 * recorded. The checks run from the token's form, through cookies and redirects, to the size limit
 * and the PNG signature. Error texts are compared literally, so rewording one breaks a test here.
 */
#include "cloud/profile_texture.hpp"

#include <gtest/gtest.h>

#include "fake_site.hpp"

namespace {

using cloud_test::FakeSite;
using test_support::FakeReply;

const std::string kToken(64, '7');
// The hex escape stops at P because P is not a hexadecimal digit, which leaves eight bytes.
const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// The size counts the signature: png(100, 's') is the 8 signature bytes and 92 times 's'. A size
// below 8 would cut the signature itself.
std::string png(std::size_t size, char fill = 'p') {
  std::string bytes = kSignature;
  bytes.resize(size, fill);
  return bytes;
}

class ProfileTextureTest : public ::testing::Test {
 protected:
  FakeSite fake;
  // Must stay declared after fake, since members are initialized in order and this initializer
  // uses it.
  cloud::SiteClient client = fake.healthy_client();
};

TEST_F(ProfileTextureTest, AskedWithoutASessionSendsNothing) {
  // An empty token, one in capitals and one a character short are refused for both the skin and
  // the cape.
  for (const std::string& token : {std::string(), std::string(64, 'A'), std::string(63, '7')}) {
    for (bool cape : {false, true}) {
      auto texture = cloud::fetch_profile_texture(client, token, cape);
      ASSERT_FALSE(texture.has_value());
      EXPECT_EQ(texture.error().whole(), "Войдите в профиль.");
    }
  }
  // Zero also covers the origin probe, so neither building the client nor refusing a token
  // contacts the site.
  EXPECT_EQ(fake.request_count(), 0u);
}

TEST_F(ProfileTextureTest, FetchesTheTextureWithTheSessionCookie) {
  fake.site.serve("GET", "/api/profile/skin.png", FakeReply::bytes(png(100, 's'), "image/png"));
  fake.site.serve("GET", "/api/profile/cape.png", FakeReply::bytes(png(50, 'c'), "image/png"));
  for (bool cape : {false, true}) {
    auto texture = cloud::fetch_profile_texture(client, kToken, cape);
    ASSERT_TRUE(texture.has_value()) << texture.error().whole();
    EXPECT_EQ(*texture, cape ? png(50, 'c') : png(100, 's'));
  }
  // The record also holds the origin probe to /health, which carries no cookie and is therefore
  // skipped.
  for (const auto& request : fake.site.requests()) {
    if (request.path != "/health") {
      EXPECT_EQ(request.header("Cookie"), "cv_session=" + kToken);
    }
  }
}

TEST_F(ProfileTextureTest, ARedirectedSkinIsTheSitesDefaultSkinFetchedWithoutTheCookie) {
  // The redirect names steve.png, yet alex.png is what gets fetched: the Location is a signal and
  // its target is not followed.
  fake.site.serve("GET", "/api/profile/skin.png", FakeReply::redirect(302, "/images/steve.png"));
  fake.site.serve("GET", "/images/alex.png", FakeReply::bytes(png(64, 'a'), "image/png"));
  auto texture = cloud::fetch_profile_texture(client, kToken, false);
  ASSERT_TRUE(texture.has_value()) << texture.error().whole();
  EXPECT_EQ(*texture, png(64, 'a'));

  const auto alex = fake.site.requests_to("/images/alex.png");
  ASSERT_EQ(alex.size(), 1u);
  EXPECT_EQ(alex[0].header("Cookie"), std::nullopt);
  EXPECT_TRUE(fake.site.requests_to("/images/steve.png").empty());
}

TEST_F(ProfileTextureTest, UnavailableTextures) {
  struct Case {
    const char* what;
    bool cape;
    FakeReply texture;
    FakeReply alex;
  };
  // Where the expected failure is not about the default skin, alex.png is served as a good PNG, so
  // falling back to it by mistake would turn the failure into a success.
  const Case cases[] = {
      {"a redirected cape", true, FakeReply::redirect(302, "/images/alex.png"),
       FakeReply::bytes(png(64), "image/png")},
      {"a redirected skin whose default is missing", false, FakeReply::redirect(307, "/x"),
       FakeReply::json(404, "")},
      {"no skin", false, FakeReply::json(404, "{}"), FakeReply::bytes(png(64), "image/png")},
      {"a signed-out cape", true, FakeReply::json(401, "{}"), FakeReply::bytes(png(64), "image/png")},
  };
  for (const Case& c : cases) {
    fake.site.serve("GET", c.cape ? "/api/profile/cape.png" : "/api/profile/skin.png", c.texture);
    fake.site.serve("GET", "/images/alex.png", c.alex);
    auto texture = cloud::fetch_profile_texture(client, kToken, c.cape);
    ASSERT_FALSE(texture.has_value()) << c.what;
    EXPECT_EQ(texture.error().whole(), "Текстура профиля недоступна.") << c.what;
  }
  // Only the skin's redirect looks for the default skin.
  EXPECT_EQ(fake.site.requests_to("/images/alex.png").size(), 1u);
}

TEST_F(ProfileTextureTest, AtMostSixMebibytes) {
  const std::size_t limit = 6 * 1024 * 1024;
  fake.site.serve("GET", "/api/profile/skin.png", FakeReply::bytes(png(limit), "image/png"));
  auto whole = cloud::fetch_profile_texture(client, kToken, false);
  ASSERT_TRUE(whole.has_value()) << whole.error().whole();
  EXPECT_EQ(whole->size(), limit);

  // 6,291,457 bytes, one more than the 6,291,456 just accepted.
  fake.site.serve("GET", "/api/profile/skin.png", FakeReply::bytes(png(limit + 1), "image/png"));
  auto over = cloud::fetch_profile_texture(client, kToken, false);
  ASSERT_FALSE(over.has_value());
  // The HTTP client's own error, with no text of the launcher over it.
  EXPECT_EQ(over.error().chain().size(), 1u);
  EXPECT_NE(over.error().whole(), "Сайт вернул некорректную текстуру.");
}

TEST_F(ProfileTextureTest, OnlyPngFilesAreTextures) {
  // The first body needs its explicit length of 10, as it contains a zero byte that would end a
  // plain literal after four. The third is the signature without its last byte.
  const std::string cases[] = {
      std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10),
      "<!doctype html><html><body>Вход</body></html>",
      kSignature.substr(0, 7),
      "",
  };
  for (const std::string& body : cases) {
    fake.site.serve("GET", "/api/profile/skin.png", FakeReply::bytes(body, "image/png"));
    auto texture = cloud::fetch_profile_texture(client, kToken, false);
    ASSERT_FALSE(texture.has_value()) << body;
    EXPECT_EQ(texture.error().whole(), "Сайт вернул некорректную текстуру.") << body;
  }
  // The bare signature passes, so acceptance rests on those eight bytes and not on decoding an
  // image.
  fake.site.serve("GET", "/api/profile/skin.png", FakeReply::bytes(kSignature, "image/png"));
  EXPECT_TRUE(cloud::fetch_profile_texture(client, kToken, false).has_value());
}

}  // namespace
