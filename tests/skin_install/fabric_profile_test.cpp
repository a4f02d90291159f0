/*
 * Drives install_fabric_loader against local HTTPS servers. An install takes the given loader
 * version or picks one from the list, fetches the profile, checks it, brings in the libraries with
 * their SHA-512 digests and writes the profile last. The fixture owns the servers and the
 * Minecraft folder, so a test typically changes a reply, installs, and then looks at the result,
 * the recorded requests and the files. The request counts matter as much as the messages, since
 * they show which checks come before further fetches.
 */
#include "skin_install/fabric_profile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/digest.hpp"
#include "storage/json.hpp"
#include "support/fake_fabric.hpp"
#include "support/fake_https_server.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;
using test_support::FakeHttpsServer;
using test_support::FakeReply;

constexpr const char* kMinecraft = "1.21.1";
constexpr const char* kLoader = "0.16.9";
// Returned by a successful install and used as the name of the profile's folder and file. It joins
// a fixed prefix, the loader version and the Minecraft version with dashes.
constexpr const char* kProfileId = "torvish-fabric-0.16.9-1.21.1";
constexpr const char* kMavenBase = test_support::FakeFabric::kMavenBase;
// Contains both versions, so a request for another loader or game version goes to a different
// path.
const std::string kProfilePath = "/v2/versions/loader/1.21.1/0.16.9/profile/json";

std::string sha512(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha512, bytes);
}

// The Fabric metadata service and the Fabric Maven on two local servers,
// reached under their real host names, and a Minecraft folder.
class FabricLoader : public ::testing::Test {
 protected:
  void serve_defaults() { fabric.serve_defaults(); }
  void publish(const test_support::MavenFile& file) { fabric.publish(file); }
  static JsonValue profile() { return test_support::FakeFabric::profile(kMinecraft, kLoader); }
  // Lets a test alter one member of profile() and serve the rest as it was. Replies that are not
  // valid JSON go through serve_profile_text instead.
  void serve_profile(const JsonValue& document) { serve_profile_text(document.dump()); }
  void serve_profile_text(std::string text) { fabric.serve_profile_text(std::move(text)); }

  // Builds a client that accepts the test certificate authority and sends connections for the
  // Fabric host names to the local servers. The URLs keep the real names, so the code under test
  // runs with its normal addresses.
  cloud::HttpClient client() const {
    return cloud::http_agent_with_timeout(
        30, {.extra_ca_file = test_support::TestCa::shared().certificate_file(),
             .connect_to = fabric.connect_to()});
  }
  // Without a loader the install asks the list for one. Each call makes a new client, but the
  // folder and the recorded requests last for the whole test, which the tests with repeated
  // installs rely on.
  Result<std::string> install(std::optional<std::string_view> loader = std::nullopt) const {
    return skin_install::install_fabric_loader(client(), dir.path(), kMinecraft, loader);
  }

  fs::path profile_file(const std::string& id = kProfileId) const {
    return dir / "versions" / id / (id + ".json");
  }
  fs::path library(const std::string& relative) const { return dir / "libraries" / relative; }
  std::size_t request_count() const { return fabric.request_count(); }

  test_support::FakeFabric fabric{kMinecraft, kLoader};
  // Refers into fabric, so fabric has to be declared first: members are initialised in declaration
  // order.
  FakeHttpsServer& metadata = fabric.metadata;
  FakeHttpsServer& maven = fabric.maven;
  test_support::TempDir dir;
};

TEST_F(FabricLoader, WritesTheFetchedProfileUnchangedAfterItsLibraries) {
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().whole();
  EXPECT_EQ(*installed, kProfileId);
  EXPECT_EQ(test_support::read_file(
                library("net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar")),
            "loader bytes");
  // The Maven name org.ow2.asm:asm:9.6 gives this path: the dots of the group become folders, then
  // come the artifact, the version and a file named after both.
  EXPECT_EQ(test_support::read_file(library("org/ow2/asm/asm/9.6/asm-9.6.jar")), "asm bytes");
  auto written = storage::parse_json(test_support::read_file(profile_file()));
  ASSERT_TRUE(written);
  // The id inside the file stays the one the service sent, although folder and file are named
  // kProfileId. A profile that arrives with kProfileId as its id is refused in a later test.
  EXPECT_EQ(*written, profile());
  // requests_to counts a whole path and not a prefix: the profile's path begins with this one, yet
  // is not counted here.
  EXPECT_EQ(metadata.requests_to("/v2/versions/loader").size(), 1u);
  EXPECT_EQ(metadata.requests_to(kProfilePath).size(), 1u);
}

TEST_F(FabricLoader, TakesTheFirstStableLoaderOfTheList) {
  constexpr const char* kNoStable = "Стабильный Fabric Loader не найден.";
  // Only the boolean true marks a loader as stable. The first row passes over six elements, among
  // them bare values, an object without the member and one with the text "true", and takes 0.16.9
  // ahead of 0.16.8. Once a stable element is found its version must be text, and there is no
  // second try with the next one.
  const struct {
    const char* list;
    std::optional<std::string> loader;  // none: the error below
    const char* error = kNoStable;
  } cases[] = {
      {R"([7, "0.17.0", null, {"version": "0.17.0"}, {"version": "0.16.10", "stable": false},
          {"version": "0.16.11", "stable": "true"}, {"version": "0.16.9", "stable": true},
          {"version": "0.16.8", "stable": true}])",
       "0.16.9"},
      {"[]", std::nullopt},
      {R"([{"version": "0.17.0", "stable": false}])", std::nullopt},
      // The first stable element decides, even when a later one would do.
      {R"([{"version": 169, "stable": true}, {"version": "0.16.9", "stable": true}])",
       std::nullopt},
      {R"([{"stable": true}, {"version": "0.16.9", "stable": true}])", std::nullopt},
      // A list that is not an array is the reader's error, not an empty list.
      {R"({"version": "0.16.9", "stable": true})", std::nullopt,
       "invalid type: map, expected a sequence"},
      {"null", std::nullopt, "invalid type: null, expected a sequence"},
      {R"("0.16.9")", std::nullopt, "invalid type: string \"0.16.9\", expected a sequence"},
  };
  for (const auto& c : cases) {
    // Replaces the list for this row only. The profile reply stays as it was and belongs to
    // 0.16.9, the version that the successful row has to choose.
    metadata.serve("GET", "/v2/versions/loader", FakeReply::json(200, c.list));
    auto installed = install();
    if (c.loader) {
      ASSERT_TRUE(installed) << c.list << ": " << installed.error().whole();
      EXPECT_EQ(*installed, "torvish-fabric-" + *c.loader + "-1.21.1");
    } else {
      ASSERT_FALSE(installed) << c.list;
      EXPECT_EQ(installed.error().whole(), c.error) << c.list;
    }
  }
}

TEST_F(FabricLoader, ALoaderVersionFromTheListIsTestedLikeAGivenOne) {
  metadata.serve("GET", "/v2/versions/loader",
                 FakeReply::json(200, R"([{"version": "../0.16.9", "stable": true}])"));
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(), "Недопустимая версия Fabric.");
  // The version goes into the request path and into folder names, so a list entry containing ../
  // has to be refused before the profile is asked for.
  EXPECT_TRUE(metadata.requests_to(kProfilePath).empty());
}

TEST_F(FabricLoader, AGivenLoaderVersionSkipsTheListAndAnInvalidOneMakesNoRequest) {
  auto installed = install(kLoader);
  ASSERT_TRUE(installed) << installed.error().whole();
  EXPECT_EQ(*installed, kProfileId);
  EXPECT_TRUE(metadata.requests_to("/v2/versions/loader").empty());

  // Taken after the successful install, so the comparison covers just the refused versions: an
  // empty one, one of 129 characters, and ones with a space, a slash or a tilde.
  const std::size_t before = request_count();
  for (const std::string& loader : {std::string(), std::string(129, '1'), std::string("0.16 9"),
                                    std::string("0.16/9"), std::string("0.16.9~1")}) {
    auto refused = install(loader);
    ASSERT_FALSE(refused) << loader;
    EXPECT_EQ(refused.error().whole(), "Недопустимая версия Fabric.") << loader;
  }
  EXPECT_EQ(request_count(), before);
}

TEST_F(FabricLoader, ServiceRepliesOtherThan200AreRefused) {
  // Even 204, a success code, is refused, because 200 alone is accepted. The user sees one message
  // for the list and the profile alike.
  const struct {
    std::string path;
    int status;
  } cases[] = {
      {"/v2/versions/loader", 500},
      {"/v2/versions/loader", 204},
      {kProfilePath, 404},
      {kProfilePath, 301},
  };
  for (const auto& c : cases) {
    // Undoes the reply of the previous row. A list still answering 204 would give the same message
    // and the profile rows would pass without reaching the profile.
    serve_defaults();
    metadata.serve("GET", c.path, FakeReply::json(c.status, "[]"));
    auto installed = install();
    ASSERT_FALSE(installed) << c.path << " " << c.status;
    EXPECT_EQ(installed.error().whole(), "Сервис Fabric недоступен.") << c.path;
  }
}

TEST_F(FabricLoader, RepliesOfTheServiceAreCappedAtOneMebibyteAndMustBeJson) {
  // White space pads the profile to exactly the cap, which is accepted.
  std::string text = profile().dump();
  serve_profile_text(text + std::string(skin_install::kMaxFabricReplyBytes - text.size(), ' '));
  ASSERT_TRUE(install());

  // One byte over the cap. JSON allows white space after the value, so the text is still valid and
  // its size is the only reason to fail.
  serve_profile_text(text + std::string(skin_install::kMaxFabricReplyBytes - text.size() + 1, ' '));
  EXPECT_FALSE(install());
  // Far below the cap, but cut off inside an object.
  serve_profile_text("{\"id\": ");
  EXPECT_FALSE(install());
}

TEST_F(FabricLoader, AProfileOfAnotherShapeIsRefusedAndNothingIsWritten) {
  // Works on a fresh copy from profile(), so a changed member does not carry over into another
  // row.
  const auto with = [](const char* member, JsonValue value) {
    JsonValue changed = profile();
    changed[member] = std::move(value);
    return changed;
  };
  const auto without = [](const char* member) {
    JsonValue changed = profile();
    changed.erase(member);
    return changed;
  };
  // Copies of one valid library, so nothing but their number can be the reason for refusal.
  JsonValue fifty = JsonValue::array();
  for (int i = 0; i < 50; ++i) fifty.push_back(profile()["libraries"][0]);
  // The id has to be the service's own for exactly this loader and Minecraft version. A jar given
  // as text is refused, whether empty or equal to the game version. The library list has two
  // messages of its own: one when it is absent or not an array, another when its length is outside
  // 1 to 49.
  const struct {
    const char* name;
    JsonValue document;
    std::string error;
  } cases[] = {
      {"not an object", JsonValue::array({profile()}), "Получен неожиданный профиль Fabric."},
      {"the Fabric id of another loader", with("id", "fabric-loader-0.16.8-1.21.1"),
       "Получен неожиданный профиль Fabric."},
      {"our own id", with("id", kProfileId), "Получен неожиданный профиль Fabric."},
      {"no id", without("id"), "Получен неожиданный профиль Fabric."},
      {"another parent", with("inheritsFrom", "1.21"), "Получен неожиданный профиль Fabric."},
      {"another main class", with("mainClass", "net.minecraft.client.main.Main"),
       "Получен неожиданный профиль Fabric."},
      {"a main class that is not text", with("mainClass", 1),
       "Получен неожиданный профиль Fabric."},
      {"an empty jar", with("jar", ""), "Получен неожиданный профиль Fabric."},
      {"a jar of its own", with("jar", "1.21.1"), "Получен неожиданный профиль Fabric."},
      {"no libraries", without("libraries"), "Не найден список библиотек Fabric."},
      {"libraries that are not a list", with("libraries", JsonValue::object()),
       "Не найден список библиотек Fabric."},
      {"no library", with("libraries", JsonValue::array()), "Недопустимое число библиотек Fabric."},
      {"fifty libraries", with("libraries", fifty), "Недопустимое число библиотек Fabric."},
  };
  for (const auto& c : cases) {
    serve_profile(c.document);
    auto installed = install();
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().whole(), c.error) << c.name;
    EXPECT_FALSE(fs::exists(profile_file())) << c.name;
  }
  // Checked once for all rows together: the shape of the profile and the number of libraries are
  // judged before the first download.
  EXPECT_TRUE(maven.requests().empty());
}

TEST_F(FabricLoader, AJarOfNullIsNoJarAndFortyNineLibrariesAreAccepted) {
  JsonValue document = profile();
  document["jar"] = nullptr;
  document["libraries"] = JsonValue::array();
  // Runs from 0 to 48, which gives the versions 1.0 to 1.48. Each version has its own path and
  // bytes, so finding the last file with its own content shows that the install worked through the
  // whole list.
  for (int i = 0; i < 49; ++i) {
    const std::string bytes = "library " + std::to_string(i);
    const std::string version = "1." + std::to_string(i);
    publish({"net/example/part/" + version + "/part-" + version + ".jar", bytes});
    document["libraries"].push_back(
        {{"name", "net.example:part:" + version}, {"url", kMavenBase}, {"sha512", sha512(bytes)}});
  }
  serve_profile(document);
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().whole();
  EXPECT_EQ(test_support::read_file(library("net/example/part/1.48/part-1.48.jar")), "library 48");
}

TEST_F(FabricLoader, LibrariesOutsideTheMavenOrWithUnsafeNamesAreRefused) {
  // The url must equal the Maven base in scheme, host, path and final slash. It is tested before
  // the name: an entry that is bare text has neither and gets the message about the url. A name
  // needs three parts, and the message for too few quotes it. An empty part in the group is
  // refused as a library path, while a tilde or a letter outside ASCII gets a separate message.
  const struct {
    const char* name;
    JsonValue library;
    std::string error;
  } cases[] = {
      {"another host",
       {{"name", "org.ow2.asm:asm:9.6"}, {"url", "https://repo.example/"}},
       "Неизвестное хранилище Fabric."},
      {"no trailing slash",
       {{"name", "org.ow2.asm:asm:9.6"}, {"url", "https://maven.fabricmc.net"}},
       "Неизвестное хранилище Fabric."},
      {"plain http",
       {{"name", "org.ow2.asm:asm:9.6"}, {"url", "http://maven.fabricmc.net/"}},
       "Неизвестное хранилище Fabric."},
      {"a path below the root",
       {{"name", "org.ow2.asm:asm:9.6"}, {"url", "https://maven.fabricmc.net/x/"}},
       "Неизвестное хранилище Fabric."},
      {"no url", {{"name", "org.ow2.asm:asm:9.6"}}, "Неизвестное хранилище Fabric."},
      {"not an object", "org.ow2.asm:asm:9.6", "Неизвестное хранилище Fabric."},
      {"no name", {{"url", kMavenBase}}, "Некорректная библиотека Fabric."},
      {"a name that is not text",
       {{"name", 96}, {"url", kMavenBase}},
       "Некорректная библиотека Fabric."},
      {"two parts",
       {{"name", "org.ow2.asm:asm"}, {"url", kMavenBase}},
       "Некорректное имя библиотеки: org.ow2.asm:asm"},
      {"a group with an empty part",
       {{"name", "org..asm:asm:9.6"}, {"url", kMavenBase}},
       "Недопустимый путь библиотеки."},
      {"a character outside the Maven's",
       {{"name", "org.ow2.asm:asm~x:9.6"}, {"url", kMavenBase}},
       "Недопустимый путь Fabric."},
      {"letters outside ASCII",
       {{"name", "org.ow2.asm:библиотека:9.6"}, {"url", kMavenBase}},
       "Недопустимый путь Fabric."},
  };
  for (const auto& c : cases) {
    JsonValue document = profile();
    // Replaces the asm entry and leaves the loader entry valid, so the refusal has to come from
    // this library.
    document["libraries"][1] = c.library;
    serve_profile(document);
    auto installed = install();
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().whole(), c.error) << c.name;
    EXPECT_FALSE(fs::exists(profile_file())) << c.name;
  }
}

TEST_F(FabricLoader, TheDigestComesFromTheProfileElseFromBesideTheFile) {
  const std::string asm_path = "/org/ow2/asm/asm/9.6/asm-9.6.jar";
  JsonValue document = profile();
  // asm now carries its digest in the profile while the loader jar carries none, so a single
  // install shows both sources. The jar of asm is requested without its .sha512 file, and the
  // loader's .sha512 file is requested once.
  document["libraries"][1]["sha512"] = sha512("asm bytes");
  serve_profile(document);
  ASSERT_TRUE(install());
  EXPECT_TRUE(maven.requests_to(asm_path + ".sha512").empty());
  EXPECT_EQ(maven.requests_to(asm_path).size(), 1u);
  EXPECT_EQ(maven.requests_to("/net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar.sha512")
                .size(),
            1u);
}

TEST_F(FabricLoader, AMissingOrUnreadableDigestStopsTheInstall) {
  // Each reply is served as the .sha512 file of asm. The second is one byte over the limit of 256,
  // and the last is a well-formed digest that does not belong to the jar.
  const struct {
    const char* name;
    FakeReply reply;
    std::optional<std::string> error;  // none: the reader's or the download's own
  } cases[] = {
      {"not found", test_support::status_reply(404), "Сумма SHA-512 библиотеки Fabric недоступна."},
      {"longer than 256 bytes", FakeReply::bytes(std::string(257, 'a'), "text/plain"),
       std::nullopt},
      {"not text", FakeReply::bytes("\xff\xfe", "text/plain"), std::nullopt},
      {"another file's digest", FakeReply::bytes(sha512("other bytes"), "text/plain"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    maven.serve("GET", "/org/ow2/asm/asm/9.6/asm-9.6.jar.sha512", c.reply);
    auto installed = install();
    ASSERT_FALSE(installed) << c.name;
    // Rows without a message only have to fail; their wording belongs to other code.
    if (c.error) {
      EXPECT_EQ(installed.error().whole(), *c.error) << c.name;
    }
    EXPECT_FALSE(fs::exists(profile_file())) << c.name;
    // A jar without a matching digest must not be left under its final name.
    EXPECT_FALSE(fs::exists(library("org/ow2/asm/asm/9.6/asm-9.6.jar"))) << c.name;
  }
}

TEST_F(FabricLoader, OnlyANonNegativeIntegerSizeIsChecked) {
  // The jar holds "asm bytes", which is 9 bytes. So 9 installs, while 10 and 8 contradict the
  // download and fail. A negative number, a fraction, text and null are treated as if no size were
  // given, not as errors.
  const struct {
    JsonValue size;
    bool installs;
  } cases[] = {
      {9, true}, {-1, true}, {1.5, true}, {"10", true}, {nullptr, true}, {10, false}, {8, false},
  };
  for (const auto& c : cases) {
    // Libraries in place are not fetched again, so without this the rows after the first would
    // find the jar on disk instead of downloading it. On the first row there is no folder yet,
    // which remove_all accepts.
    fs::remove_all(dir / "libraries");
    JsonValue document = profile();
    document["libraries"][1]["size"] = c.size;
    serve_profile(document);
    EXPECT_EQ(install().has_value(), c.installs) << c.size.dump();
  }
}

TEST_F(FabricLoader, AFailedLibraryKeepsTheEarlierOnesAndTheOldProfile) {
  // An older profile already in place makes an early overwrite or a deletion visible.
  test_support::write_file(profile_file(), "an earlier profile");
  // These bytes do not match the digest published for asm, so the second library fails when the
  // first is already on disk.
  maven.serve("GET", "/org/ow2/asm/asm/9.6/asm-9.6.jar", FakeReply::bytes("changed", "x"));
  ASSERT_FALSE(install());
  EXPECT_EQ(test_support::read_file(profile_file()), "an earlier profile");
  // Finished libraries are not rolled back. Only the profile waits for the whole list, so it does
  // not come to name a jar that failed to arrive.
  EXPECT_TRUE(fs::exists(library("net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar")));
  EXPECT_FALSE(fs::exists(library("org/ow2/asm/asm/9.6/asm-9.6.jar")));
}

TEST_F(FabricLoader, LibrariesInPlaceAreNotFetchedAgain) {
  JsonValue document = profile();
  // With both digests in the profile no .sha512 files are requested, so the two requests counted
  // below are the two jars themselves.
  document["libraries"][0]["sha512"] = sha512("loader bytes");
  document["libraries"][1]["sha512"] = sha512("asm bytes");
  serve_profile(document);
  ASSERT_TRUE(install());
  EXPECT_EQ(maven.requests().size(), 2u);

  ASSERT_TRUE(install());
  ASSERT_TRUE(install(kLoader));
  EXPECT_EQ(maven.requests().size(), 2u);
  // Three installs ran, but the one with a given loader skips the list. The profile is fetched
  // anew each time, even when nothing else is missing.
  EXPECT_EQ(metadata.requests_to("/v2/versions/loader").size(), 2u);
  EXPECT_EQ(metadata.requests_to(kProfilePath).size(), 3u);
}

}  // namespace
