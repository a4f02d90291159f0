/*
 * Runs bootstrap::ensure_version_installed against a fake Mojang mirror and a temporary Minecraft
 * folder, then checks the files left on disk, the requests made, the progress reported and the
 * error texts. A test that needs other content changes what the mirror serves before it calls
 * install(). The serve_edited helpers recompute the digests from the changed document up to the
 * manifest, so an edit is judged by its content and does not stop at a checksum. Mirror, folder
 * and reporter last for the whole test, so a second install() sees what the first one left behind.
 */
#include "bootstrap/version_install.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "fake_forge_installer.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/recording_reporter.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::FakeMojangMirror;
using test_support::FakeReply;
using test_support::ProgressEvent;
using test_support::RecordingReporter;

// Edited documents keep Mojang's host name, because a version address on example.com is refused
// before it is fetched.
constexpr char kEditedVersionUrl[] =
    "https://piston-meta.mojang.com/v1/packages/edited/1.21.1.json";
constexpr char kEditedIndexUrl[] = "https://piston-meta.mojang.com/v1/packages/edited/17.json";

// Progress repeats its message while it advances, so runs of equal neighbours are folded into one.
// A message that comes back later is listed again: A A B A gives A B A.
std::vector<std::string> messages(const std::vector<ProgressEvent>& events) {
  std::vector<std::string> texts;
  for (const auto& event : events) {
    if (texts.empty() || texts.back() != event.message) texts.push_back(event.message);
  }
  return texts;
}

// Mojang's servers with a generated Minecraft 1.21.1 behind the real host
// names, and an empty Minecraft folder.
class VersionInstall : public ::testing::Test {
 protected:
  Result<std::string> install(std::string_view id,
                              const platform::Platform& system = platform::host()) {
    // The configuration is built anew for each call. Passing another system than the host's lets
    // one machine check what a different one would install.
    bootstrap::VersionInstallConfig config;
    config.agent = mirror.agent_config();
    config.preparation.platform = system;
    config.forge.times.poll_interval = std::chrono::milliseconds(20);
    return bootstrap::ensure_version_installed(dir.path(), id, reporter, config);
  }

  const test_support::FakeMojangVersion& published() const { return mirror.version(); }
  // Each call parses the published bytes again, so a test may edit the result without touching
  // what the mirror serves.
  json published_version() const {
    return json::parse(published().bytes(published().version_json_url));
  }

  // Serves bytes at a URL and gives Mojang's record of them.
  json serve(const std::string& url, const std::string& bytes) {
    mirror.override_reply(url, FakeReply::bytes(bytes, "application/json"));
    return {{"url", url}, {"sha1", test_support::sha1_hex(bytes)}, {"size", bytes.size()}};
  }
  // Nothing refers to the manifest by digest, so the record from serve() is dropped. The argument
  // need not be an array; one case passes an object to see how a malformed list is handled.
  void serve_manifest(const json& versions) {
    serve(published().manifest_url, json{{"versions", versions}}.dump());
  }
  // Lists the version JSON changed by `edit` in the manifest, under a URL of its own.
  void serve_edited_version(const std::function<void(json&)>& edit) {
    json version = published_version();
    edit(version);
    json record = serve(kEditedVersionUrl, version.dump());
    // The entry carries the digest of the edited bytes. With the published digest the installation
    // would stop at the checksum and never reach the edited part.
    serve_manifest({{{"id", "1.21.1"}, {"url", kEditedVersionUrl}, {"sha1", record["sha1"]}}});
  }
  // The same with the asset index changed by `edit`.
  void serve_edited_assets(const std::function<void(json&)>& edit) {
    json index = json::parse(published().bytes(published_version()["assetIndex"]["url"]));
    edit(index);
    json record = serve(kEditedIndexUrl, index.dump());
    serve_edited_version([&](json& version) {
      // serve() gives only url, sha1 and size, and the whole assetIndex is replaced by its record.
      // Without an id the installation fails with "Отсутствует индекс ресурсов.", so it is added
      // here.
      record["id"] = "17";
      version["assetIndex"] = record;
    });
  }

  std::size_t requests() const { return mirror.requested_urls().size(); }
  fs::path version_folder() const { return dir / "versions" / "1.21.1"; }

  // GoogleTest builds a new fixture for each test, so request counts, files and events start empty
  // and then add up over the calls within that test.
  FakeMojangMirror mirror;
  test_support::TempDir dir;
  RecordingReporter reporter;
};

TEST_F(VersionInstall, APlainIdInstallsEveryFileOfTheVersionAndItsJava) {
  auto installed = install("1.21.1");
  ASSERT_TRUE(installed) << installed.error().whole();
  EXPECT_EQ(*installed, "1.21.1");

  const json version = published_version();
  // The file must hold the published bytes and not a re-serialised copy, because the record stored
  // beside it gives their digest and size.
  EXPECT_EQ(test_support::read_file(version_folder() / "1.21.1.json"),
            published().bytes(published().version_json_url));
  EXPECT_EQ(test_support::read_file(version_folder() / "1.21.1.jar"),
            published().bytes(version["downloads"]["client"]["url"]));
  EXPECT_EQ(json::parse(test_support::read_file(version_folder() / "torvish-meta.sha1.json")),
            (json{{"url", published().version_json_url},
                  {"sha1", test_support::sha1_hex(published().bytes(published().version_json_url))},
                  {"size", published().bytes(published().version_json_url).size()}}));
  for (const auto& library : version["libraries"]) {
    // A library may have no artifact of its own; the natives jars are checked in the next test.
    if (!library["downloads"].contains("artifact")) continue;
    EXPECT_TRUE(fs::is_regular_file(dir / "libraries" /
                                    library["downloads"]["artifact"]["path"].get<std::string>()));
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "assets" / "log_configs" / "client-1.12.xml"));
  EXPECT_TRUE(fs::is_regular_file(dir / "assets" / "indexes" / "17.json"));
  const json index = json::parse(published().bytes(version["assetIndex"]["url"]));
  for (const auto& [name, object] : index["objects"].items()) {
    // Objects are stored by hash and not by name: a hash beginning "ab12" lies in
    // assets/objects/ab/ under its full hash.
    const std::string hash = object["hash"];
    EXPECT_TRUE(fs::is_regular_file(dir / "assets" / "objects" / hash.substr(0, 2) / hash)) << name;
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "runtime" / "java-runtime-delta" /
                                  platform::host().java_runtime_platform / "java-runtime-delta" /
                                  platform::host().java_home_relative));

  const auto events = reporter.events();
  ASSERT_FALSE(events.empty());
  // A status comes before any other kind of event, and the messages below show that the game's
  // files are finished before Java is looked at.
  EXPECT_EQ(events.front().kind, ProgressEvent::Kind::status);
  EXPECT_EQ(messages(events),
            (std::vector<std::string>{"Проверяем файлы Minecraft", "Скачиваем Minecraft и ресурсы",
                                      "Проверяем файлы Java", "Скачиваем Java"}));
}

TEST_F(VersionInstall, EachSystemGetsItsOwnNatives) {
  const struct {
    platform::Platform system;
    const char* natives;
    const char* other;
  } cases[] = {
      {platform::linux_x64(), "native-1.0-natives-linux.jar", "native-1.0-natives-windows-64.jar"},
      {platform::windows_x64(), "native-1.0-natives-windows-64.jar",
       "native-1.0-natives-linux.jar"},
  };
  for (const auto& c : cases) {
    // Both systems install into the same folder. Without this the first system's natives jar would
    // still be there in the second round and fail the check for the other name.
    fs::remove_all(dir / "libraries");
    ASSERT_TRUE(install("1.21.1", c.system)) << c.natives;
    const fs::path folder = dir / "libraries" / "com/example/native/1.0";
    EXPECT_TRUE(fs::is_regular_file(folder / c.natives));
    EXPECT_FALSE(fs::exists(folder / c.other));
  }
}

TEST_F(VersionInstall, ASecondCallOverACompleteFolderMakesNoRequest) {
  bootstrap_test::serve_forge_installer(mirror, "1.21.1", "47.2.0");
  for (const char* id : {"1.21.1", "1.21.1-forge-47.2.0"}) {
    auto first = install(id);
    ASSERT_TRUE(first) << id << ": " << first.error().whole();
    // The count is taken after the first call for the same id, so the Forge id may make its own
    // requests once and only its repeat has to be silent.
    const std::size_t before = requests();
    auto second = install(id);
    ASSERT_TRUE(second) << id << ": " << second.error().whole();
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(requests(), before) << id;
  }
}

TEST_F(VersionInstall, AnInvalidMinecraftVersionTouchesNothing) {
  // Three of these ids come down to an empty Minecraft version: the empty id, "-forge-47.2.0" with
  // nothing before the marker, and "fabric-loader-0.16.9-" with nothing after the dash that ends
  // the loader version. The others hold a version that is too long or has characters it may not
  // have.
  for (const std::string& id : {std::string(), std::string(129, '1'), std::string("1.21 1"),
                                std::string("../1.21.1"), std::string("-forge-47.2.0"),
                                std::string("fabric-loader-0.16.9-"), std::string("1.21.1\n")}) {
    auto installed = install(id);
    ASSERT_FALSE(installed) << id;
    EXPECT_EQ(installed.error().whole(), "Недопустимая версия Minecraft.") << id;
  }
  // The refusal comes before the first request, the first progress message and the first folder.
  EXPECT_EQ(requests(), 0u);
  EXPECT_TRUE(reporter.events().empty());
  EXPECT_TRUE(test_support::list_names(dir.path()).empty());
}

TEST_F(VersionInstall, AFabricPrefixWithoutASecondDashIsAPlainVersion) {
  // The whole id is taken as a Minecraft version. It is well formed, so the manifest is asked, and
  // the error is about a missing entry and not about an invalid version.
  auto installed = install("fabric-loader-0.16.9");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(),
            "Версия fabric-loader-0.16.9 отсутствует в каталоге Mojang.");
}

TEST_F(VersionInstall, TheStoredRecordSparesTheManifest) {
  ASSERT_TRUE(install("1.21.1"));
  fs::remove(version_folder() / "1.21.1.json");
  // From here on a request for the manifest would fail. Only the version JSON was removed, so its
  // stored record still gives the address and digest for fetching it again.
  mirror.fail_with_status(published().manifest_url, 500);
  auto again = install("1.21.1");
  ASSERT_TRUE(again) << again.error().whole();
  // The single manifest request belongs to the first call; the version JSON was fetched once by
  // each call.
  EXPECT_EQ(mirror.request_count(published().manifest_url), 1u);
  EXPECT_EQ(mirror.request_count(published().version_json_url), 2u);
  EXPECT_EQ(test_support::read_file(version_folder() / "1.21.1.json"),
            published().bytes(published().version_json_url));
}

TEST_F(VersionInstall, AStoredRecordThatCannotBeReadStopsTheCall) {
  // The first text is cut off in the middle, and the second is sound JSON with two elements where
  // a Download takes three.
  for (const char* stored : {"{\"url\": ", "[\"https://piston-meta.mojang.com/x.json\", \"ab\"]"}) {
    test_support::write_file(version_folder() / "torvish-meta.sha1.json", stored);
    auto installed = install("1.21.1");
    ASSERT_FALSE(installed) << stored;
    // Only the start of the outermost message is compared, since the cause beneath it differs
    // between the two texts.
    EXPECT_TRUE(installed.error().outermost().starts_with("Не читается файл")) << stored;
  }
  // An unreadable record is not replaced from the manifest: the call ends without asking the
  // mirror.
  EXPECT_EQ(requests(), 0u);
}

TEST_F(VersionInstall, TheManifestEntryIsCheckedBeforeTheVersionIsFetched) {
  const std::string sha1 = test_support::sha1_hex(published().bytes(published().version_json_url));
  const std::string url = published().version_json_url;
  std::string upper = sha1;
  // std::toupper is undefined for negative values, hence the cast to unsigned char. The result is
  // the same digest in capitals, which is refused because only the lower-case spelling is
  // accepted.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const struct {
    const char* name;
    json versions;
    std::string error;
  } cases[] = {
      {"no entry", json::array({{{"id", "1.21"}, {"url", url}, {"sha1", sha1}}}),
       "Версия 1.21.1 отсутствует в каталоге Mojang."},
      {"versions not a list", json::object(), "Версия 1.21.1 отсутствует в каталоге Mojang."},
      {"no url", json::array({{{"id", "1.21.1"}, {"sha1", sha1}}}), "Не найден профиль Minecraft."},
      {"url not text", json::array({{{"id", "1.21.1"}, {"url", 1}, {"sha1", sha1}}}),
       "Не найден профиль Minecraft."},
      {"no sha1", json::array({{{"id", "1.21.1"}, {"url", url}}}),
       "Не найдена контрольная сумма профиля."},
      {"upper-case sha1", json::array({{{"id", "1.21.1"}, {"url", url}, {"sha1", upper}}}),
       "Некорректная контрольная сумма профиля."},
      {"short sha1", json::array({{{"id", "1.21.1"}, {"url", url}, {"sha1", sha1.substr(1)}}}),
       "Некорректная контрольная сумма профиля."},
      {"url on another host",
       json::array(
           {{{"id", "1.21.1"}, {"url", "https://example.com/1.21.1.json"}, {"sha1", sha1}}}),
       "Недопустимый адрес загрузки Minecraft."},
  };
  // A failed case leaves no stored record, as the last check confirms, so each call reads the
  // manifest that was served just before it.
  for (const auto& c : cases) {
    serve_manifest(c.versions);
    auto installed = install("1.21.1");
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().whole(), c.error) << c.name;
  }
  EXPECT_EQ(mirror.request_count(url), 0u);
  EXPECT_FALSE(fs::exists(version_folder()));
}

TEST_F(VersionInstall, TheFirstMatchingEntryOfTheManifestIsTaken) {
  const std::string sha1 = test_support::sha1_hex(published().bytes(published().version_json_url));
  // Entries that are not objects, or whose id is a number, are passed over without an error. The
  // last entry repeats the id with another address, which would be requested if a later match won.
  serve_manifest({"1.21.1",
                  {{"id", 1.211}},
                  {{"id", "1.21.1"}, {"url", published().version_json_url}, {"sha1", sha1}},
                  {{"id", "1.21.1"}, {"url", kEditedVersionUrl}, {"sha1", sha1}}});
  ASSERT_TRUE(install("1.21.1"));
  EXPECT_EQ(mirror.request_count(kEditedVersionUrl), 0u);
}

TEST_F(VersionInstall, AVersionJsonThatFailsItsChecksIsNotKept) {
  // This is the same JSON with different whitespace. Its meaning is unchanged but its digest no
  // longer fits the manifest.
  mirror.replace_content(published().version_json_url, published_version().dump(1));
  auto installed = install("1.21.1");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(), "Профиль Minecraft не прошёл проверку.");
  EXPECT_FALSE(fs::exists(version_folder() / "1.21.1.json"));
  // The record must not stay either: it would spare the next call the manifest, and the second
  // half of this test depends on the manifest being read again.
  EXPECT_FALSE(fs::exists(version_folder() / "torvish-meta.sha1.json"));

  // The digest is right this time, so only the comparison of the id inside the document with the
  // requested one can fail.
  serve_edited_version([](json& version) { version["id"] = "1.21"; });
  installed = install("1.21.1");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(), "Каталог Mojang вернул другую версию.");
}

TEST_F(VersionInstall, TheVersionJsonIsCheckedAsItsFilesAreListed) {
  const struct {
    const char* name;
    std::function<void(json&)> edit;
    std::optional<std::string> error;  // none: the record reader's own
  } cases[] = {
      {"no client download", [](json& v) { v["downloads"].erase("client"); }, std::nullopt},
      {"natives without their classifier",
       [](json& v) {
         // The last library is the one with natives. Both systems are named so that the case fails
         // on whichever of them runs the test.
         v["libraries"].back()["natives"] = {{"linux", "natives-gone"},
                                             {"windows", "natives-gone"}};
       },
       "Не найдена системная библиотека Mojang."},
      {"a library path leaving the folder",
       [](json& v) { v["libraries"][0]["downloads"]["artifact"]["path"] = "../lib0-1.0.jar"; },
       "Недопустимый путь файла Minecraft."},
      {"no asset index id", [](json& v) { v["assetIndex"].erase("id"); },
       "Отсутствует индекс ресурсов."},
      {"an asset index id with a space", [](json& v) { v["assetIndex"]["id"] = "1 7"; },
       "Отсутствует индекс ресурсов."},
      {"no Java component", [](json& v) { v.erase("javaVersion"); },
       "Профиль Minecraft не указал среду Java."},
  };
  for (const auto& c : cases) {
    // The stored record of an earlier case would keep its version JSON.
    fs::remove_all(dir / "versions");
    serve_edited_version(c.edit);
    auto installed = install("1.21.1");
    ASSERT_FALSE(installed) << c.name;
    if (c.error) {
      EXPECT_EQ(installed.error().whole(), *c.error) << c.name;
    }
  }
  // The Java component is looked for only once the game's files are in place.
  EXPECT_TRUE(fs::is_regular_file(version_folder() / "1.21.1.jar"));
  // The runtime folder is not cleared between the cases, so its absence here covers all of them.
  // The jar above is the last case's own, because the versions folder is removed before each one.
  EXPECT_FALSE(fs::exists(dir / "runtime"));
}

TEST_F(VersionInstall, LibrariesTheRulesExcludeAndUnsafeLogConfigurationsAreSkipped) {
  serve_edited_version([](json& version) {
    // The only rule allows macOS, so on Linux and Windows nothing allows this library and it is
    // left out.
    version["libraries"][0]["rules"] = {{{"action", "allow"}, {"os", {{"name", "osx"}}}}};
    // A log configuration with an unsafe name is dropped and the installation still succeeds,
    // whereas a library path that leaves the folder makes it fail.
    version["logging"]["client"]["file"]["id"] = "../client.xml";
  });
  ASSERT_TRUE(install("1.21.1"));
  EXPECT_FALSE(fs::exists(dir / "libraries" / "com/example/lib0/1.0/lib0-1.0.jar"));
  EXPECT_TRUE(fs::exists(dir / "libraries" / "com/example/lib1/1.0/lib1-1.0.jar"));
  EXPECT_FALSE(fs::exists(dir / "assets" / "log_configs"));
}

TEST_F(VersionInstall, AssetObjectsSharingAHashAreFetchedOnce) {
  std::string shared_url;
  // The edit runs inside this call, so shared_url is set by the time it returns.
  serve_edited_assets([&](json& index) {
    auto& objects = index["objects"];
    const json first = objects.begin().value();
    // Two names now share one hash, and so one address and one file on disk. Fetching by name
    // would request that address twice.
    objects["minecraft/sounds/copy.ogg"] = first;
    const std::string hash = first["hash"];
    shared_url = "https://resources.download.minecraft.net/" + hash.substr(0, 2) + "/" + hash;
  });
  ASSERT_TRUE(install("1.21.1"));
  EXPECT_EQ(mirror.request_count(shared_url), 1u);
}

TEST_F(VersionInstall, EveryAssetHashIsCheckedBeforeAnythingIsFetched) {
  serve_edited_assets([](json& index) {
    auto& objects = index["objects"];
    std::string hash = objects.begin().value()["hash"];
    // Dropping the first character leaves 39 of the 40 that a SHA-1 has.
    objects["minecraft/sounds/zzz.ogg"] = {{"hash", hash.substr(1)}, {"size", 1}};
  });
  auto installed = install("1.21.1");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(), "Некорректный хеш ресурса Minecraft.");
  // The index itself had to be fetched to be checked, but the client jar is still missing, so the
  // hashes are checked before the main download begins.
  EXPECT_FALSE(fs::exists(version_folder() / "1.21.1.jar"));
}

TEST_F(VersionInstall, AForgeIdWithoutItsVersionFailsOnlyAfterMinecraftIsInstalled) {
  // The id splits into Minecraft 1.21.1 and an empty Forge version. Only the Minecraft part is
  // checked at the start, so the game is installed first.
  auto installed = install("1.21.1-forge-");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(), "Недопустимая версия Forge.");
  EXPECT_TRUE(fs::is_regular_file(version_folder() / "1.21.1.jar"));
  // The Forge step is announced before its version is checked, which makes its message the last
  // one.
  EXPECT_EQ(messages(reporter.events()).back(), "Подготавливаем Forge");
}

}  // namespace
