/*
 * Drives ensure_skin_loader() from the selected profile to the id that is to be launched, against
 * fake Modrinth and Fabric servers. On the way the call may put a jar into mods, write a receipt
 * and generate a Fabric profile. The tests check these traces together with the request counts,
 * because a skipped download and a repeated one can leave identical files. State carries over
 * between calls within a test, so several tables clear mods and the receipt at the top of each
 * round.
 */
#include "skin_install/skin_loader_install.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cloud/site_textures.hpp"
#include "cloud/skin_config_file.hpp"
#include "cloud/skin_loadlist.hpp"
#include "platform/digest.hpp"
#include "skin_install/receipt.hpp"
#include "skin_install/verified_download.hpp"
#include "storage/json_store.hpp"
#include "support/fake_fabric.hpp"
#include "support/fake_modrinth.hpp"
#include "support/fake_site.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using skin_install::Receipt;
using storage::JsonValue;
using test_support::FakeModrinth;
using test_support::FakeReply;
using test_support::read_file;
using test_support::write_file;

constexpr const char* kVanilla = "1.20.1";
constexpr const char* kForge = "1.20.1-forge-47.2.0";
// Shares its parent with kForge and so gets the same jar. Switching between the two changes the
// selection in the receipt while the digest stays equal.
constexpr const char* kOtherForge = "1.20.1-forge-47.3.0";
constexpr const char* kFabricId = "torvish-fabric-0.16.9-1.20.1";
// The two texts differ, so reading an installed jar back tells which release was chosen.
const std::string kForgeJar = "CustomSkinLoader for Forge";
const std::string kFabricJar = "CustomSkinLoader for Fabric";

std::string sha512(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha512, bytes);
}

// A Minecraft folder with plain 1.20.1 and two Forge profiles on it, a game
// folder, Modrinth offering one CustomSkinLoader jar for Forge and one for
// Fabric, and the Fabric services.
class SkinLoaderInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    write_profile(kVanilla,
                  {{"id", kVanilla},
                   {"mainClass", "net.minecraft.client.main.Main"},
                   {"downloads", {{"client", {{"url", "https://piston-data.mojang.com/c.jar"}}}}},
                   {"libraries", JsonValue::array()}});
    for (const char* forge : {kForge, kOtherForge}) {
      write_profile(forge, {{"id", forge},
                            {"inheritsFrom", kVanilla},
                            {"libraries",
                             {{{"name", "org.ow2.asm:asm:9.6"}},
                              {{"name", "net.minecraftforge:fmlloader:1.20.1-47.2.0"}}}}});
    }
    serve_defaults();
  }

  // publish() returns the URLs that the releases then carry, so it has to run before offer(). The
  // failure table calls this again before each row to undo the broken replies of the row before.
  void serve_defaults() {
    forge_url = modrinth.publish("f1", "CustomSkinLoader_Forge-14.28.jar", kForgeJar);
    fabric_url = modrinth.publish("f2", "CustomSkinLoader_Fabric-14.28.jar", kFabricJar);
    offer({FakeModrinth::release("14.28-forge", {kVanilla}, {"forge"}, forge_url, kForgeJar),
           FakeModrinth::release("14.28-fabric", {kVanilla}, {"fabric"}, fabric_url, kFabricJar)});
    fabric.serve_defaults();
  }

  void write_profile(const std::string& id, const JsonValue& document) const {
    write_file(minecraft / "versions" / id / (id + ".json"), document.dump());
  }
  // Replaces the whole list. With no releases Modrinth still answers properly, which is a
  // different case from a failed request.
  void offer(std::vector<JsonValue> releases) {
    modrinth.set_versions(JsonValue(std::move(releases)));
  }
  // The single release Modrinth offers, with one file changed.
  void offer_forge_file(const char* member, JsonValue value) {
    // Both loaders are named so that a Forge selection and plain Minecraft are offered this same
    // file.
    JsonValue release =
        FakeModrinth::release("14.28-forge", {kVanilla}, {"forge", "fabric"}, forge_url, kForgeJar);
    release["files"][0][member] = std::move(value);
    offer({release});
  }

  Result<std::string> ensure(std::string_view selection) const {
    skin_install::SkinLoaderConfig config;
    config.agent.extra_ca_file = test_support::TestCa::shared().certificate_file();
    config.agent.connect_to = modrinth.connect_to();
    // Entries of both fakes are needed in one config, because a call for plain Minecraft talks to
    // Modrinth and to Fabric.
    for (auto& entry : fabric.connect_to()) config.agent.connect_to.push_back(entry);
    return skin_install::ensure_skin_loader(minecraft.path(), game.path(), selection, config);
  }
  void ensure_ok(std::string_view selection, std::string_view expected) const {
    auto launched = ensure(selection);
    // A failed ASSERT leaves this helper only, and the calling test goes on. It also guards the
    // dereference below.
    ASSERT_TRUE(launched) << selection << ": " << launched.error().whole();
    EXPECT_EQ(*launched, expected) << selection;
  }

  std::optional<Receipt> receipt() const {
    auto read =
        storage::load_json_file<std::optional<Receipt>>(game / skin_install::kReceiptFileName);
    // The message is evaluated only when the expectation fails, so error() is not asked of a good
    // result. A failed read marks the test and then yields nullopt.
    EXPECT_TRUE(read) << read.error().whole();
    return read ? *read : std::nullopt;
  }
  fs::path mods(std::string_view name) const { return game / "mods" / name; }
  // Installs are written under this name. The name in second_jar() counts as the launcher's own
  // only while the file's digest equals the one in the receipt; otherwise it is treated as the
  // player's.
  fs::path own_jar() const { return mods("TorvishSkins-CustomSkinLoader.jar"); }
  fs::path second_jar() const { return mods("Torvish-CustomSkinLoader.jar"); }
  // One of the files the generated Fabric profile needs. Deleting it makes that profile incomplete
  // without touching the jar or the receipt.
  fs::path fabric_library() const {
    return minecraft / "libraries/org/ow2/asm/asm/9.6/asm-9.6.jar";
  }
  std::size_t requests() const { return modrinth.request_count() + fabric.request_count(); }

  // Profiles and libraries live in this folder, while mods and the receipt live in the game
  // folder, so clearing one leaves the other as it was.
  test_support::TempDir minecraft;
  test_support::TempDir game;
  FakeModrinth modrinth;
  // The loader version is part of kFabricId, so the two have to change together.
  test_support::FakeFabric fabric{kVanilla, "0.16.9"};
  std::string forge_url;
  std::string fabric_url;
};

TEST_F(SkinLoaderInstall, AForgeProfileGetsTheForgeJarAndAReceiptForIt) {
  ensure_ok(kForge, kForge);
  EXPECT_EQ(read_file(own_jar()), kForgeJar);
  EXPECT_EQ(receipt(), (Receipt{kForge, kForge, sha512(kForgeJar)}));
  const auto asked = modrinth.version_list_requests();
  ASSERT_EQ(asked.size(), 1u);
  // Decoded, the query reads loaders=["forge"]&game_versions=["1.20.1"]. The game version is thus
  // the parent's id and not the id of the Forge profile.
  EXPECT_NE(asked[0].target.find("loaders=%5B%22forge%22%5D&game_versions=%5B%221.20.1%22%5D"),
            std::string::npos);
  EXPECT_EQ(fabric.request_count(), 0u);
}

TEST_F(SkinLoaderInstall, PlainMinecraftGetsTheFabricJarAndTheGeneratedFabricProfile) {
  ensure_ok(kVanilla, kFabricId);
  EXPECT_EQ(read_file(own_jar()), kFabricJar);
  // The receipt keeps both ids: what was selected, and the generated profile that is launched in
  // its place. For a Forge selection the two are equal.
  EXPECT_EQ(receipt(), (Receipt{kVanilla, kFabricId, sha512(kFabricJar)}));
  EXPECT_TRUE(
      fs::is_regular_file(minecraft / "versions" / kFabricId / (std::string(kFabricId) + ".json")));
  EXPECT_NE(modrinth.version_list_requests().at(0).target.find("loaders=%5B%22fabric%22%5D"),
            std::string::npos);
}

TEST_F(SkinLoaderInstall, ASecondCallWithNothingChangedAsksNoServer) {
  for (const auto& [selection, runtime] :
       {std::pair{kForge, kForge}, std::pair{kVanilla, kFabricId}}) {
    ensure_ok(selection, runtime);
    // The count is taken after the first call, which does have to ask. In the second round that
    // call installs again, since the receipt still names the Forge selection.
    const std::size_t before = requests();
    ensure_ok(selection, runtime);
    EXPECT_EQ(requests(), before) << selection;
  }
}

// Each row installs once, makes one change and calls again. Exactly one more version list request
// shows that the shortcut was refused and that the lookup was not repeated within the call.
TEST_F(SkinLoaderInstall, ChangesThatSendTheCallDownTheInstallRoadAgain) {
  const struct {
    const char* name;
    const char* first;
    std::function<void()> change;
    const char* second;
    const char* runtime;
  } cases[] = {
      {"another selection", kForge, [] {}, kOtherForge, kOtherForge},
      {"the Fabric libraries deleted", kVanilla, [this] { fs::remove(fabric_library()); }, kVanilla,
       kFabricId},
      {"the own jar edited", kForge, [this] { write_file(own_jar(), "edited"); }, kForge, kForge},
      {"the own jar deleted", kForge, [this] { fs::remove(own_jar()); }, kForge, kForge},
  };
  for (const auto& c : cases) {
    fs::remove_all(game.path() / "mods");
    fs::remove(game / skin_install::kReceiptFileName);
    // c.first is a plain pointer; wrapping one side in std::string makes this compare text and not
    // addresses.
    ensure_ok(c.first, c.first == std::string(kForge) ? kForge : kFabricId);
    c.change();
    const std::size_t asked = modrinth.version_list_requests().size();
    ensure_ok(c.second, c.runtime);
    EXPECT_EQ(modrinth.version_list_requests().size(), asked + 1) << c.name;
    EXPECT_EQ(receipt()->selection, c.second) << c.name;
    // An own jar that cannot be read counts as a mismatch here through value_or(false).
    EXPECT_TRUE(skin_install::file_sha512_matches(own_jar(), receipt()->sha512).value_or(false))
        << c.name;
  }
  // The second row deleted this file and the Forge rows after it do not need it, so its presence
  // shows that the plain Minecraft call fetched it again.
  EXPECT_TRUE(fs::exists(fabric_library()));
}

// The receipt's digest decides what may be deleted. An untouched own jar matches and goes, so that
// two copies do not load together; an edited one no longer matches and stays beside the player's.
// The receipt itself is not rewritten and keeps naming the earlier selection.
TEST_F(SkinLoaderInstall, APlayersOwnCopyIsKeptAndOnlyTheMatchingOwnJarIsRemoved) {
  const struct {
    const char* name;
    const char* selection;
    std::function<void()> place;  // the player's copy
    bool own_jar_edited;
    const char* result;
  } cases[] = {
      {"a Forge profile", kForge,
       [this] { write_file(mods("CustomSkinLoader_Forge-14.27.jar"), "p"); }, false, kForge},
      {"a Forge profile with an edited own jar", kForge,
       [this] { write_file(mods("CustomSkinLoader_Forge-14.27.jar"), "p"); }, true, kForge},
      {"plain Minecraft", kVanilla, [this] { write_file(mods("my-customskinloader.jar"), "p"); },
       false, kFabricId},
      {"a name in capitals", kForge, [this] { write_file(mods("CUSTOMSKINLOADER.JAR"), "p"); },
       false, kForge},
      {"a link to a file", kForge,
       [this] {
         write_file(game / "elsewhere.bin", "p");
         fs::create_symlink(game / "elsewhere.bin", mods("customskinloader.jar"));
       },
       false, kForge},
      {"the second own name without the receipt's digest", kForge,
       [this] { write_file(second_jar(), "the player's"); }, false, kForge},
  };
  for (const auto& c : cases) {
    fs::remove_all(game.path() / "mods");
    fs::remove(game / skin_install::kReceiptFileName);
    // An earlier install for another profile, so the receipt does not match this call.
    ensure_ok(kOtherForge, kOtherForge);
    if (c.own_jar_edited) write_file(own_jar(), "edited");
    c.place();
    // Counts Modrinth alone, because the plain Minecraft row still launches the Fabric profile and
    // may need the Fabric services for it.
    const std::size_t asked = modrinth.request_count();
    ensure_ok(c.selection, c.result);
    EXPECT_EQ(modrinth.request_count(), asked) << c.name;
    // The own jar survives exactly in the row where it was edited.
    EXPECT_EQ(fs::exists(own_jar()), c.own_jar_edited) << c.name;
    EXPECT_EQ(receipt()->selection, kOtherForge) << c.name;
  }
}

// Taken with the table above, a foreign copy is a file, or a link to one, whose name contains
// customskinloader in any case and ends in .jar. Each row here misses one of these points or uses
// the launcher's own name in another case, so the install goes ahead.
TEST_F(SkinLoaderInstall, NamesThatAreNotAForeignJar) {
  const struct {
    const char* name;
    std::function<void()> place;
  } cases[] = {
      {"a folder with a jar's name",
       [this] { fs::create_directories(mods("CustomSkinLoader.jar")); }},
      {"a link to a folder",
       [this] {
         fs::create_directories(game / "folder");
         // mods was deleted at the top of the round, and creating a link does not create the
         // folder it goes into.
         fs::create_directories(game / "mods");
         fs::create_directory_symlink(game / "folder", mods("customskinloader.jar"));
       }},
      {"a zip", [this] { write_file(mods("customskinloader.zip"), "z"); }},
      {"another mod", [this] { write_file(mods("skins.jar"), "z"); }},
      {"the own name in capitals",
       [this] { write_file(mods("TORVISHSKINS-CUSTOMSKINLOADER.JAR"), "z"); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(game.path() / "mods");
    fs::remove(game / skin_install::kReceiptFileName);
    c.place();
    ensure_ok(kForge, kForge);
    EXPECT_EQ(read_file(own_jar()), kForgeJar) << c.name;
  }
}

TEST_F(SkinLoaderInstall, TheSecondOwnNameIsRemovedWhileItMatchesTheReceipt) {
  // A jar left under the older name, recorded by the receipt.
  ensure_ok(kForge, kForge);
  // The renamed file keeps its bytes, so its digest still equals the receipt's while the first
  // name is now missing. That absence sends the next call to install again.
  fs::rename(own_jar(), second_jar());
  ensure_ok(kForge, kForge);
  EXPECT_EQ(read_file(own_jar()), kForgeJar);
  EXPECT_FALSE(fs::exists(second_jar()));

  // With a player's copy beside it, both of the launcher's jars go.
  write_file(second_jar(), kForgeJar);
  write_file(mods("CustomSkinLoader_Forge-14.27.jar"), "the player's");
  // Both own names now hold the bytes recorded in the receipt, so each passes the digest
  // comparison.
  ensure_ok(kForge, kForge);
  EXPECT_FALSE(fs::exists(own_jar()));
  EXPECT_FALSE(fs::exists(second_jar()));
  EXPECT_TRUE(fs::exists(mods("CustomSkinLoader_Forge-14.27.jar")));
}

TEST_F(SkinLoaderInstall, ModrinthOfferingNothingLaunchesTheSelectionAndKeepsTheReceipt) {
  ensure_ok(kForge, kForge);
  offer({});
  ensure_ok(kOtherForge, kOtherForge);
  // The old jar goes although nothing takes its place. The receipt can therefore outlive its jar;
  // the table of changes above shows that a later call for the same selection notices the missing
  // file and installs again.
  EXPECT_FALSE(fs::exists(own_jar()));
  EXPECT_EQ(receipt(), (Receipt{kForge, kForge, sha512(kForgeJar)}));

  // Plain Minecraft then starts without Fabric.
  ensure_ok(kVanilla, kVanilla);
  // An empty list settles the matter before Fabric is contacted. The order is release lookup, then
  // the Fabric profile, then the jar.
  EXPECT_EQ(fabric.request_count(), 0u);
}

// Size 0 is refused, and 33,554,433 is one more than 32 × 1024 × 1024. The URL rows vary the
// scheme, the host, the project folder or the characters of the path. All of them end in .jar, so
// a check of the ending alone would accept them.
TEST_F(SkinLoaderInstall, AFileModrinthShouldNotHaveOfferedIsRefused) {
  const struct {
    const char* member;
    JsonValue value;
  } cases[] = {
      {"size", 0},
      {"size", 33'554'433},
      {"url", "https://cdn.modrinth.com/data/idMHQ4n2/versions/f1/a.jar?x=.jar"},
      {"url", "https://cdn.modrinth.com/data/idMHQ4n2/versions/f1/a#.jar"},
      {"url", "https://cdn.modrinth.com/data/idMHQ4n2/versions/f1/@a.jar"},
      {"url", "https://cdn.example.org/data/idMHQ4n2/versions/f1/a.jar"},
      {"url", "https://cdn.modrinth.com/data/AAAAAAAA/versions/f1/a.jar"},
      {"url", "http://cdn.modrinth.com/data/idMHQ4n2/versions/f1/a.jar"},
      {"url", "https://cdn.modrinth.com.example.org/data/idMHQ4n2/versions/f1/a.jar"},
  };
  for (const auto& c : cases) {
    offer_forge_file(c.member, c.value);
    for (const auto& [selection, made_fabric] :
         {std::pair{kForge, false}, std::pair{kVanilla, true}}) {
      // The profile of an earlier round is removed so that the check below tells whether this very
      // call generated it. For plain Minecraft it does exist after the error, because the file is
      // judged once Fabric is in place.
      fs::remove_all(minecraft / "versions" / kFabricId);
      auto launched = ensure(selection);
      ASSERT_FALSE(launched) << c.value.dump();
      EXPECT_EQ(launched.error().whole(), "Modrinth вернул недопустимый файл.") << c.value.dump();
      EXPECT_EQ(fs::exists(minecraft / "versions" / kFabricId), made_fabric) << c.value.dump();
    }
  }
  // The refusals come from the declared data alone: no download was started for any row.
  EXPECT_TRUE(modrinth.cdn_requests().empty());
  EXPECT_FALSE(fs::exists(own_jar()));
  EXPECT_FALSE(fs::exists(game / skin_install::kReceiptFileName));

  // The largest size allowed passes the check and is held to by the download.
  offer_forge_file("size", 33'554'432);
  // The declared size is now allowed, but the jar served is 26 bytes long. Since only the size was
  // changed, the SHA-512 message asserted below also covers a wrong length.
  auto launched = ensure(kForge);
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().whole(),
            "Не удалось установить CustomSkinLoader.: Скачанный файл не прошёл проверку SHA-512.");
}

// The rows share one install and are not cleaned up between them, so a jar removed or edited by
// one row is still in that state for the next. The receipt has to stay equal to the first one
// throughout.
TEST_F(SkinLoaderInstall, FailuresKeepTheEarlierJarAndReceipt) {
  ensure_ok(kForge, kForge);
  const auto receipt_before = receipt();
  const struct {
    const char* name;
    const char* selection;
    std::function<void()> break_it;
    // Holds the outer message, a colon and the cause, as whole() joins them; this is why a full
    // stop is followed by a colon.
    std::string error;
  } cases[] = {
      {"the list unavailable", kOtherForge,
       [this] { modrinth.set_version_list(test_support::FakeReply::json(503, "")); },
       "Не удалось найти совместимый CustomSkinLoader.: Modrinth не вернул список релизов."},
      {"the file unavailable", kOtherForge,
       [this] {
         modrinth.cdn.serve("GET", "/data/idMHQ4n2/versions/f1/CustomSkinLoader_Forge-14.28.jar",
                            test_support::FakeReply::json(404, ""));
         fs::remove(own_jar());
       },
       "Не удалось установить CustomSkinLoader.: Официальный файл недоступен."},
      {"other bytes than declared", kOtherForge,
       [this] {
         // F0rge is as long as Forge, so the reply has the declared 26 bytes and differs in
         // content alone. A length check would let it through, and the digest has to catch it.
         modrinth.cdn.serve("GET", "/data/idMHQ4n2/versions/f1/CustomSkinLoader_Forge-14.28.jar",
                            test_support::FakeReply::bytes("CustomSkinLoader for F0rge", "x"));
         write_file(own_jar(), "edited");
       },
       "Не удалось установить CustomSkinLoader.: Скачанный файл не прошёл проверку SHA-512."},
      {"Fabric unavailable", kVanilla,
       [this] {
         // Modrinth works in this row, so the call gets past the release lookup and fails at
         // Fabric, before the jar in mods is replaced.
         fabric.metadata.serve("GET", "/v2/versions/loader",
                               test_support::FakeReply::json(500, ""));
       },
       "Не удалось установить Fabric для скинов.: Сервис Fabric недоступен."},
  };
  for (const auto& c : cases) {
    serve_defaults();
    c.break_it();
    // Read after break_it(), because some rows delete or edit the jar themselves. What has to stay
    // unchanged is the state right before the call; an absent jar is recorded as empty text.
    const std::string jar = fs::exists(own_jar()) ? read_file(own_jar()) : "";
    auto launched = ensure(c.selection);
    ASSERT_FALSE(launched) << c.name;
    EXPECT_EQ(launched.error().whole(), c.error) << c.name;
    EXPECT_EQ(fs::exists(own_jar()) ? read_file(own_jar()) : "", jar) << c.name;
    EXPECT_EQ(receipt(), receipt_before) << c.name;
  }
}

// The player's copy alone would let the call succeed without a download. Getting the receipt's
// error shows that the receipt is parsed first, and that a damaged one is reported and not treated
// as absent.
TEST_F(SkinLoaderInstall, AnUnreadableReceiptStopsTheCallBeforeModsIsListed) {
  write_file(mods("CustomSkinLoader_Forge-14.27.jar"), "the player's");
  write_file(game / skin_install::kReceiptFileName, R"({"selection": "x", "runtime": "x"})");
  auto launched = ensure(kForge);
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().whole(), "Не читается файл " +
                                          (game / skin_install::kReceiptFileName).string() +
                                          ": missing field `sha512`");
  EXPECT_EQ(requests(), 0u);
}

// Plain Minecraft needs both its main class and a client download that is an object; the first
// three rows each break one of these. In the last row the Fabric name is a bare string and not an
// object with a name, so it does not mark the profile as Fabric.
TEST_F(SkinLoaderInstall, ProfilesWithoutALoaderThatAreNotPlainMinecraftAreLeftAlone) {
  const struct {
    const char* id;
    JsonValue document;
  } cases[] = {
      {"no-client",
       {{"mainClass", "net.minecraft.client.main.Main"}, {"downloads", JsonValue::object()}}},
      {"client-not-object",
       {{"mainClass", "net.minecraft.client.main.Main"}, {"downloads", {{"client", "c.jar"}}}}},
      {"other-main",
       {{"mainClass", "com.example.Main"}, {"downloads", {{"client", JsonValue::object()}}}}},
      {"two-profiles",
       {{"inheritsFrom", kVanilla},
        {"libraries", {{{"name", "a:b:1"}}, "net.fabricmc:fabric-loader:1"}}}},
  };
  for (const auto& c : cases) {
    write_profile(c.id, c.document);
    ensure_ok(c.id, c.id);
  }
  // Not even an empty mods folder or a receipt may be left behind for such profiles.
  EXPECT_TRUE(test_support::list_names(game.path()).empty());
  EXPECT_EQ(requests(), 0u);

  auto missing = ensure("1.19.4");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().outermost(),
            "Профиль 1.19.4 не найден. Проверьте локальный каталог Minecraft в настройках.");
}

TEST_F(SkinLoaderInstall, ALoaderProfileWithoutParentIsLookedUpUnderItsOwnId) {
  write_profile("fabric-solo", {{"libraries", {{{"name", "net.fabricmc:fabric-loader:0.16.9"}}}}});
  ensure_ok("fabric-solo", "fabric-solo");
  const auto asked = modrinth.version_list_requests();
  // With no parent to supply a game version, the profile's own id is sent as one. The releases on
  // offer are for 1.20.1, so none fits and the selection is launched without a jar.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].target.find("game_versions=%5B%22fabric-solo%22%5D"), std::string::npos);
  EXPECT_FALSE(fs::exists(own_jar()));
}

TEST_F(SkinLoaderInstall, TheRequestedProfilesLoaderDecidesOverItsParents) {
  // A Fabric profile on top of a profile that names Forge.
  write_profile("stacked", {{"inheritsFrom", kForge},
                            {"libraries", {{{"name", "net.fabricmc:fabric-loader:0.16.9"}}}}});
  // The loader comes from the nearest profile, while the game version is found two parents down,
  // from stacked through kForge to 1.20.1. A profile that already has Fabric is launched as it is,
  // under its own id.
  ensure_ok("stacked", "stacked");
  EXPECT_EQ(read_file(own_jar()), kFabricJar);
}

// The way a game is prepared before its start: the skin loader, then the
// site's skin source, then the player's textures.
TEST_F(SkinLoaderInstall, PreparesAForgeAndAPlainGameFolderForTheSitesSkins) {
  test_support::FakeSite site;
  const cloud::SiteClient site_client = site.client();
  // The reply announces a skin and a cape, and the two scripts below supply the images. Both
  // rounds of the loop rely on these replies.
  site.script("GET", "/csl/Steve.json",
              FakeReply::json(200, R"({"textures": {"skin": {}, "cape": {}}})"));
  site.script("GET", "/csl/textures/Steve/skin.png",
              FakeReply::bytes(test_support::FakeSite::png("skin"), "image/png"));
  site.script("GET", "/csl/textures/Steve/cape.png",
              FakeReply::bytes(test_support::FakeSite::png("cape"), "image/png"));
  const std::string origin = site_client.effective_origin();

  const struct {
    const char* selection;
    const char* runtime;
    const std::string& jar;
  } cases[] = {{kForge, kForge, kForgeJar}, {kVanilla, kFabricId, kFabricJar}};
  for (const auto& c : cases) {
    // Jar, skin configuration and receipt are all cleared, so the second round cannot pass on
    // files left by the first.
    fs::remove_all(game.path() / "mods");
    fs::remove_all(game.path() / "CustomSkinLoader");
    fs::remove(game / skin_install::kReceiptFileName);

    ensure_ok(c.selection, c.runtime);
    ASSERT_TRUE(cloud::sync_skin_loadlist(site_client, game.path())) << c.selection;
    auto textures = cloud::install_site_textures(site_client, game.path(), "Steve");
    ASSERT_TRUE(textures) << c.selection << ": " << textures.error().whole();

    EXPECT_EQ(read_file(own_jar()), c.jar) << c.selection;
    EXPECT_EQ(receipt(), (Receipt{c.selection, c.runtime, sha512(c.jar)})) << c.selection;
    auto document = storage::parse_json(read_file(cloud::skin_config_path(game.path())));
    ASSERT_TRUE(document) << c.selection;
    // Arrays compare in order, so this fixes the sequence of sources: the player's own textures,
    // then the site, then Mojang. The player's name is passed to install_site_textures() and not
    // to sync_skin_loadlist(), so the first entry has to come from the later step, which must put
    // it ahead of the existing ones.
    EXPECT_EQ((*document)["loadlist"],
              JsonValue::array({cloud::user_texture_source("Steve", false),
                                cloud::site_skin_api_source(origin),
                                {{"name", "Mojang"}, {"type", "MojangAPI"}}}))
        << c.selection;
    const fs::path textures_folder = game / "CustomSkinLoader" / "TorvishSkins" / "Steve";
    EXPECT_EQ(read_file(textures_folder / "skin.png"), test_support::FakeSite::png("skin"));
    EXPECT_EQ(read_file(textures_folder / "cape.png"), test_support::FakeSite::png("cape"));
  }
}

}  // namespace
