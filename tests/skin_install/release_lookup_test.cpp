/*
 * Checks how find_skin_loader_file turns Modrinth's version list into one file to download. The
 * fixture sends lookups to a local server, small builders make the JSON replies, and chosen()
 * gives the result expected for a file name. A lookup checks the Minecraft version, requests the
 * list, reads it, filters the releases and picks a jar. It ends in one of three ways: a file, no
 * file and no error, or an error under a common outer message.
 */
#include "skin_install/release_lookup.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cloud/site_client.hpp"
#include "skin_install/modrinth_hosts.hpp"
#include "storage/json.hpp"
#include "support/fake_modrinth.hpp"
#include "support/test_ca.hpp"

namespace {

using skin_install::ChosenFile;
using storage::JsonValue;
using test_support::FakeModrinth;
using test_support::FakeReply;

const std::string kSha512 = std::string(128, 'a');
constexpr const char* kCdn = "https://cdn.modrinth.com/data/idMHQ4n2/versions/";
// The outer message together with the separator that whole() puts before the cause.
constexpr const char* kLookupFailed = "Не удалось найти совместимый CustomSkinLoader.: ";

// Makes a file entry as it stands in a reply. All entries share one digest, so a wrong choice
// shows in the url, which ends in the name.
JsonValue file(const std::string& name, bool primary, std::uint64_t size = 10) {
  return {{"url", kCdn + name},
          {"size", size},
          {"primary", primary},
          {"hashes", {{"sha512", kSha512}}}};
}

// The defaults describe a release that a default lookup accepts once it has a jar, so a row states
// only where it departs from that. The rows use designated initialisers, which must follow the
// declaration order, so moving a field here can stop them compiling.
struct Release {
  std::string number;
  std::vector<JsonValue> files = {};
  std::string type = "release";
  std::vector<std::string> games = {"1.20.1"};
  std::vector<std::string> loaders = {"fabric"};
  std::vector<std::string> dependencies = {};
};

// Gives each dependency the same project id, because the rows vary only the type.
JsonValue version(const Release& release) {
  JsonValue dependencies = JsonValue::array();
  for (const auto& type : release.dependencies) {
    dependencies.push_back({{"dependency_type", type}, {"project_id", "P7dR8mSH"}});
  }
  return {{"version_type", release.type},   {"version_number", release.number},
          {"game_versions", release.games}, {"loaders", release.loaders},
          {"dependencies", dependencies},   {"files", release.files}};
}

// Keeps the order of the releases. It decides the result when several are equally suitable, as the
// first of them is taken.
JsonValue list(const std::vector<Release>& releases) {
  JsonValue out = JsonValue::array();
  for (const auto& release : releases) out.push_back(version(release));
  return out;
}

// Mirrors file(): the same url prefix, size and digest, so a row can name the expected file
// briefly.
ChosenFile chosen(const std::string& name, std::uint64_t size = 10) {
  return {.url = kCdn + name, .size = size, .sha512 = kSha512};
}

class ReleaseLookup : public ::testing::Test {
 protected:
  // The defaults agree with those of Release. The client accepts the test certificate authority
  // and connects to the local server, while the URLs keep the public host names.
  Result<std::optional<ChosenFile>> lookup(std::string_view loader = "fabric",
                                           std::string_view minecraft = "1.20.1") const {
    const auto client = cloud::http_agent_with_timeout(
        30, {.extra_ca_file = test_support::TestCa::shared().certificate_file(),
             .connect_to = modrinth.connect_to()});
    return skin_install::find_skin_loader_file(client, loader, minecraft);
  }

  FakeModrinth modrinth;
};

TEST_F(ReleaseLookup, AsksForTheProjectsVersionsOfOneLoaderAndVersion) {
  ASSERT_TRUE(lookup("fabric", "1.20.1"));
  ASSERT_TRUE(lookup("neoforge", "1.21+x_y-z"));
  const auto requests = modrinth.version_list_requests();
  ASSERT_EQ(requests.size(), 2u);
  // Each query value is a JSON array in percent form: ["fabric"] becomes %5B%22fabric%22%5D. In
  // the second request the plus has to become %2B, because a bare plus in a query is commonly read
  // as a space, while the underscore and the dash stay as they are.
  EXPECT_EQ(
      requests[0].target,
      "/v2/project/idMHQ4n2/version?loaders=%5B%22fabric%22%5D&game_versions=%5B%221.20.1%22%5D");
  EXPECT_EQ(requests[1].target,
            "/v2/project/idMHQ4n2/version?loaders=%5B%22neoforge%22%5D"
            "&game_versions=%5B%221.21%2Bx_y-z%22%5D");
  EXPECT_EQ(requests[0].header("User-Agent"),
            "TorvishLauncher/0.1 (" + std::string(cloud::kBuiltInSiteOrigin) + ")");
  EXPECT_EQ(requests[0].header("Host"), "api.modrinth.com");
}

TEST(PercentEncode, LeavesOnlyLettersDigitsAndFewMarks) {
  // Works byte by byte with upper-case hex digits, so the two UTF-8 bytes of one accented letter
  // give two groups, %C3%A9. The apostrophe is encoded although the parentheses and the asterisk
  // are not. The row with control characters passes its length of 3, since a plain literal would
  // end at the leading zero byte.
  const struct {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"aZ09!()*-._~", "aZ09!()*-._~"},
      {" \"#$%&'+,/", "%20%22%23%24%25%26%27%2B%2C%2F"},
      {":;<=>?@[\\]^`{|}", "%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
      {std::string("\x00\x1f\x7f", 3), "%00%1F%7F"},
      {"\xc3\xa9", "%C3%A9"},
  };
  for (const auto& c : cases) EXPECT_EQ(skin_install::percent_encode(c.text), c.encoded) << c.text;
}

TEST_F(ReleaseLookup, RepliesAndTheFileTheyGive) {
  // A release counts only if its type is release, it lists the exact Minecraft version and loader,
  // and it has no required dependency. Version numbers of the 14.28 line go before others, even
  // when listed later: from 15.0-a, 14.28-b and 14.28-c the second is taken. If that one has only
  // a zip, the search moves on to 14.28-c and not back to 15.0-a.
  const struct {
    const char* name;
    FakeReply reply;
    // One row asks for forge and offers a release for neoforge. Loader names have to be compared
    // whole, since one contains the other.
    std::string loader = "fabric";
    // Within a release the last primary jar wins, or the last jar when none is primary. With a.jar
    // and b.jar primary and c.jar not, the result is b.jar. Other file types are left out before
    // this choice, so a primary zip does not block a plain jar, and the ending is matched with
    // case.
    std::optional<ChosenFile> file = std::nullopt;  // none: no file and no error
    // Holds the innermost cause only. Several of these rows contain a malformed beta: it still
    // fails the lookup although a beta would not be chosen, so the list is read in full before it
    // is filtered.
    std::string error = {};                         // set: the lookup fails with it
  } cases[] = {
      {"an empty list", FakeReply::json(200, "[]")},
      {"only beta and alpha",
       FakeReply::json(200,
                       list({{.number = "15.0-b", .files = {file("b.jar", true)}, .type = "beta"},
                             {.number = "15.0-a", .files = {file("a.jar", true)}, .type = "alpha"}})
                           .dump())},
      {"another Minecraft version inside a longer one",
       FakeReply::json(
           200,
           list({{.number = "15.0", .files = {file("a.jar", true)}, .games = {"1.20.10", "1.20"}}})
               .dump())},
      {"neoforge is not forge",
       FakeReply::json(
           200, list({{.number = "15.0", .files = {file("a.jar", true)}, .loaders = {"neoforge"}}})
                    .dump()),
       "forge"},
      {"a required dependency",
       FakeReply::json(200, list({{.number = "15.0",
                                   .files = {file("a.jar", true)},
                                   .dependencies = {"optional", "required"}}})
                                .dump())},
      {"other dependencies do not matter",
       FakeReply::json(200, list({{.number = "15.0",
                                   .files = {file("a.jar", true)},
                                   .dependencies = {"optional", "embedded", "incompatible"}}})
                                .dump()),
       "fabric", chosen("a.jar")},
      {"the 14.28 line first",
       FakeReply::json(200, list({{.number = "15.0-a", .files = {file("a.jar", true)}},
                                  {.number = "14.28-b", .files = {file("b.jar", true)}},
                                  {.number = "14.28-c", .files = {file("c.jar", true)}}})
                                .dump()),
       "fabric", chosen("b.jar")},
      {"a release without a jar is passed over",
       FakeReply::json(200, list({{.number = "15.0-a", .files = {file("a.jar", true)}},
                                  {.number = "14.28-b", .files = {file("b.zip", true)}},
                                  {.number = "14.28-c", .files = {file("c.jar", true)}}})
                                .dump()),
       "fabric", chosen("c.jar")},
      {"the primary jar",
       FakeReply::json(
           200,
           list({{.number = "15.0", .files = {file("a.jar", true), file("b.jar", false)}}}).dump()),
       "fabric", chosen("a.jar")},
      {"the last of two jars that are not primary",
       FakeReply::json(
           200, list({{.number = "15.0", .files = {file("a.jar", false), file("b.jar", false)}}})
                    .dump()),
       "fabric", chosen("b.jar")},
      {"the last of two primary jars",
       FakeReply::json(
           200, list({{.number = "15.0",
                       .files = {file("a.jar", true), file("b.jar", true), file("c.jar", false)}}})
                    .dump()),
       "fabric", chosen("b.jar")},
      {"a primary zip does not count",
       FakeReply::json(
           200,
           list({{.number = "15.0", .files = {file("a.zip", true), file("b.jar", false)}}}).dump()),
       "fabric", chosen("b.jar")},
      {"upper-case JAR is no jar",
       FakeReply::json(200, list({{.number = "15.0", .files = {file("a.JAR", true)}}}).dump())},
      {"the declared size is passed on unchecked",
       FakeReply::json(200, list({{.number = "15.0", .files = {file("a.jar", true, 0)}}}).dump()),
       "fabric", chosen("a.jar", 0)},
      {"a redirect is not followed",
       FakeReply::redirect(302, "https://api.modrinth.com/v3/project/idMHQ4n2/version"), "fabric",
       std::nullopt, "Modrinth не вернул список релизов."},
      {"a server error", FakeReply::json(500, "[]"), "fabric", std::nullopt,
       "Modrinth не вернул список релизов."},
      {"a release without files",
       FakeReply::json(200, R"([{"version_type": "beta", "version_number": "1", "game_versions": [],
                                 "loaders": [], "dependencies": []}])"),
       "fabric", std::nullopt, "missing field `files`"},
      {"a size given as text",
       FakeReply::json(200, R"([{"version_type": "beta", "version_number": "1", "game_versions": [],
         "loaders": [], "dependencies": [], "files": [{"url": "x", "size": "10", "primary": true,
         "hashes": {"sha512": "x"}}]}])"),
       "fabric", std::nullopt, "invalid type: string \"10\", expected u64"},
      {"a member given twice",
       FakeReply::json(200, R"([{"version_type": "release", "version_type": "release"}])"),
       "fabric", std::nullopt, "duplicate field `version_type`"},
      {"a release of another kind", FakeReply::json(200, "[7]"), "fabric", std::nullopt,
       "invalid type: integer `7`, expected struct Release"},
      {"a dependency of another kind",
       FakeReply::json(200, R"([{"version_type": "beta", "version_number": "1", "game_versions": [],
         "loaders": [], "dependencies": ["required"], "files": []}])"),
       "fabric", std::nullopt, "invalid type: string \"required\", expected struct Dependency"},
      {"hashes without sha512",
       FakeReply::json(200, R"([{"version_type": "beta", "version_number": "1", "game_versions": [],
         "loaders": [], "dependencies": [], "files": [{"url": "x", "size": 1, "primary": true,
         "hashes": {"sha1": "x"}}]}])"),
       "fabric", std::nullopt, "missing field `sha512`"},
      {"an object instead of the list", FakeReply::json(200, "{}"), "fabric", std::nullopt,
       "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    // Replaces the reply of the previous row; the server itself is shared by the whole table.
    modrinth.set_version_list(c.reply);
    auto found = lookup(c.loader);
    if (!c.error.empty()) {
      ASSERT_FALSE(found) << c.name;
      // Only the two ends of the error chain are compared. The outer message is the same for every
      // failure, and the last link tells the rows apart, whatever context lies between them.
      EXPECT_EQ(found.error().outermost(), "Не удалось найти совместимый CustomSkinLoader.")
          << c.name;
      EXPECT_EQ(found.error().chain().back(), c.error) << c.name;
      // The result holds no value in this case, so the comparison of files below must not be
      // reached.
      continue;
    }
    ASSERT_TRUE(found) << c.name << ": " << found.error().whole();
    // Compares two optionals, so rows that expect no file are checked here as well as url, size
    // and digest.
    EXPECT_EQ(*found, c.file) << c.name;
  }
}

TEST_F(ReleaseLookup, TheListIsCappedAtTwoMebibytes) {
  const std::string text = list({{.number = "15.0", .files = {file("a.jar", true)}}}).dump();
  // Fills the reply with spaces to exactly the limit. White space after a JSON value is allowed,
  // so the list still reads and the jar is found.
  modrinth.set_version_list(FakeReply::json(
      200, text + std::string(skin_install::kMaxReleaseListBytes - text.size(), ' ')));
  auto found = lookup();
  ASSERT_TRUE(found) << found.error().whole();
  EXPECT_EQ(*found, chosen("a.jar"));

  // The same list with one more space. Its content is still valid, so the failure can come only
  // from the size.
  modrinth.set_version_list(FakeReply::json(
      200, text + std::string(skin_install::kMaxReleaseListBytes - text.size() + 1, ' ')));
  found = lookup();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().outermost(), "Не удалось найти совместимый CustomSkinLoader.");
}

TEST_F(ReleaseLookup, AnInvalidMinecraftVersionAsksNothing) {
  // Covers a space, a length of 129, an empty text, a parent folder, a tilde, and CON, which is a
  // reserved device name on Windows.
  for (const std::string& minecraft :
       {std::string("1.20 1"), std::string(129, '1'), std::string(), std::string("../1.20"),
        std::string("CON"), std::string("1.20.1~")}) {
    auto found = lookup("fabric", minecraft);
    ASSERT_FALSE(found) << minecraft;
    EXPECT_EQ(found.error().whole(), std::string(kLookupFailed) + "Некорректная версия Minecraft.")
        << minecraft;
  }
  // The version is checked before the list is requested, so none of the refused ones reached the
  // server. This has to stand before the valid lookup below, which does send a request.
  EXPECT_EQ(modrinth.request_count(), 0u);
  // 128 bytes is still a version.
  EXPECT_TRUE(lookup("fabric", std::string(128, '1')));
}

}  // namespace
