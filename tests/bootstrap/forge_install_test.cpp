/*
 * Runs bootstrap::install_forge from end to end against a local HTTPS server, with a real Java
 * process running the fake installer jar. The fixture prepares a Minecraft folder, publishes the
 * jar with its checksum, and gives the paths of the marker, the cached jar and the log. A test
 * changes one thing, such as the checksum reply, the cached jar or the installer's mode, then
 * calls install(). It judges the outcome by the returned value, the files left in the folder and
 * the requests the server has recorded.
 */
#include "bootstrap/forge_install.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bootstrap/java_runtime.hpp"
#include "fake_forge_installer.hpp"
#include "game/java_location.hpp"
#include "platform/digest.hpp"
#include "support/fake_https_server.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/temp_dir.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using bootstrap_test::InstallerMode;
using test_support::FakeHttpsServer;
using test_support::FakeReply;

constexpr const char* kComponent = "java-runtime-gamma";
// Has to agree with the versions 1.20.1 and 47.2.0 used below: the marker's path and the expected
// return value are both taken from it.
constexpr const char* kProfileId = "1.20.1-forge-47.2.0";
const std::string kInstallerPath =
    "/net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar";

std::string sha1(std::string_view bytes) {
  return platform::hex_digest(platform::DigestKind::sha1, bytes);
}

// The Forge Maven on a local server reached under its real host name, and a
// Minecraft folder that holds Minecraft 1.20.1 and a Java runtime whose
// console Java runs the machine's Java.
class ForgeInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Forge profile inherits from this version, so its file is in place before any install. An
    // id is all it holds.
    test_support::write_file(version_file("1.20.1"), R"({"id": "1.20.1"})");
    const fs::path java = game::java_home_path(dir.path(), kComponent, platform::host()) /
                          "bin" / platform::host().console_java_file;
    test_support::write_file(java, "#!/bin/sh\nexec java \"$@\"\n");
    // The script is written as a plain file first. Without an execute bit the system would refuse
    // to start it as a program.
    fs::permissions(java, fs::perms::owner_all);
    publish(InstallerMode::install);
  }

  // SetUp publishes the install mode, and a test may publish another one later; it counts on the
  // newer reply taking over for the same path. The bytes are kept in installer so that tests can
  // compare the cached jar with them.
  void publish(InstallerMode mode) {
    installer = bootstrap_test::fake_forge_installer_jar(mode, "1.20.1", "47.2.0");
    maven.serve("GET", kInstallerPath, FakeReply::bytes(installer, "application/java-archive"));
    // The served checksum ends in a line break, so an install succeeds only if that is dropped
    // before the 40 digits are checked.
    maven.serve("GET", kInstallerPath + ".sha1",
                FakeReply::bytes(sha1(installer) + "\n", "text/plain"));
  }

  // The mode only picks the deadline here. Which jar is served was settled by publish(), so a test
  // of a hanging installer has to give the mode to both.
  Result<std::string> install(std::string_view forge = "47.2.0",
                              InstallerMode mode = InstallerMode::install) {
    bootstrap::ForgeInstallConfig config;
    // Only a hanging installer meets its deadline.
    config.times.deadline =
        mode == InstallerMode::hang ? std::chrono::seconds(1) : std::chrono::seconds(120);
    config.times.poll_interval = std::chrono::milliseconds(20);
    // The client accepts the test authority's certificates and is led to the local server, so the
    // installer can be asked for under its real host name.
    const auto client = cloud::http_agent_with_timeout(
        30, {.extra_ca_file = test_support::TestCa::shared().certificate_file(),
             .connect_to = {maven.connect_to("maven.minecraftforge.net")}});
    return bootstrap::install_forge(client, dir.path(), "1.20.1", forge, kComponent, config);
  }

  fs::path version_file(const std::string& id) const {
    return dir / "versions" / id / (id + ".json");
  }
  fs::path marker() const { return dir / "versions" / kProfileId / "torvish-forge-installed"; }
  fs::path jar() const { return dir / "installers" / "forge-1.20.1-47.2.0-installer.jar"; }
  fs::path log() const { return dir / "installers" / "forge-1.20.1-47.2.0.log"; }

  FakeHttpsServer maven{{"maven.minecraftforge.net"}};
  test_support::TempDir dir;
  std::string installer;
};

TEST_F(ForgeInstall, RunsThePublishedInstallerAndMarksTheInstall) {
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().whole();
  EXPECT_EQ(*installed, kProfileId);
  EXPECT_TRUE(fs::is_regular_file(version_file(kProfileId)));
  EXPECT_EQ(test_support::read_file(marker()), "ok");
  EXPECT_EQ(test_support::read_file(jar()), installer);
  EXPECT_EQ(test_support::read_file(dir / "launcher_profiles.json"), "{\n  \"profiles\": {}\n}");
  // The fake prints one "arg=" line per argument, so the search below pins the order of the two
  // arguments and shows that the folder is passed as one of its own.
  const std::string log_text = test_support::read_file(log());
  EXPECT_NE(log_text.find("arg=--installClient\narg=" + dir.path().string() + "\n"),
            std::string::npos)
      << log_text;
  EXPECT_NE(log_text.find("headless=true"), std::string::npos);
  // One request for the checksum and one for the jar.
  EXPECT_EQ(maven.requests().size(), 2u);
}

TEST_F(ForgeInstall, AMarkedInstallWhoseProfileLoadsReturnsAtOnce) {
  ASSERT_TRUE(install());
  const std::size_t requests = maven.requests().size();
  // With the runtime gone no installer could be started, so a success below shows that none was
  // needed.
  fs::remove_all(dir / "runtime");
  auto again = install();
  ASSERT_TRUE(again) << again.error().whole();
  EXPECT_EQ(*again, kProfileId);
  EXPECT_EQ(maven.requests().size(), requests);
}

TEST_F(ForgeInstall, AProfileThatNoLongerLoadsIsInstalledAgain) {
  ASSERT_TRUE(install());
  // The marker stays behind, so this shows that a marker alone does not count as a finished
  // install.
  fs::remove(version_file(kProfileId));
  auto again = install();
  ASSERT_TRUE(again) << again.error().whole();
  EXPECT_TRUE(fs::is_regular_file(version_file(kProfileId)));
  // The cached installer still matched: only its checksum was asked again.
  EXPECT_EQ(maven.requests_to(kInstallerPath).size(), 1u);
  EXPECT_EQ(maven.requests_to(kInstallerPath + ".sha1").size(), 2u);
}

TEST_F(ForgeInstall, OnlyDigitsAndDotsMakeAForgeVersion) {
  // The rule is stricter than its set of characters: "47.2.0." holds nothing but digits and dots
  // and is still refused for its last dot. The last entry is a digit followed by a two-byte UTF-8
  // letter.
  for (const char* refused : {"47.2.0-beta", "", "47.2.0.", "47 2", "47/2", "4\xd0\xb7"}) {
    auto installed = install(refused);
    ASSERT_FALSE(installed) << refused;
    EXPECT_EQ(installed.error().whole(), "Недопустимая версия Forge.") << refused;
  }
  // The version is refused before it can reach the network or the disk.
  EXPECT_TRUE(maven.requests().empty());
  EXPECT_FALSE(fs::exists(dir / "installers"));
}

TEST_F(ForgeInstall, TheChecksumMustBeFortyLowercaseHexDigits) {
  const struct {
    const char* name;
    FakeReply reply;
    std::optional<std::string> error;  // none: the reader's own
  } cases[] = {
      {"upper case", FakeReply::bytes(std::string(40, 'A'), "text/plain"),
       "Forge не предоставил контрольную сумму установщика."},
      {"39 digits", FakeReply::bytes(std::string(39, 'a'), "text/plain"),
       "Forge не предоставил контрольную сумму установщика."},
      {"empty", FakeReply::bytes("", "text/plain"),
       "Forge не предоставил контрольную сумму установщика."},
      {"two digests", FakeReply::bytes(std::string(40, 'a') + " " + std::string(40, 'b'), "x"),
       "Forge не предоставил контрольную сумму установщика."},
      {"not found", test_support::status_reply(404), "Сервер Minecraft вернул HTTP 404."},
      {"not text", FakeReply::bytes("\xff" + std::string(40, 'a'), "text/plain"), std::nullopt},
      {"longer than 256 bytes", FakeReply::bytes(std::string(257, ' '), "text/plain"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    maven.serve("GET", kInstallerPath + ".sha1", c.reply);
    auto installed = install();
    ASSERT_FALSE(installed) << c.name;
    if (c.error) {
      EXPECT_EQ(installed.error().whole(), *c.error) << c.name;
    }
    // The server's record covers the whole loop, so a jar fetched in one case would also fail the
    // cases after it.
    EXPECT_TRUE(maven.requests_to(kInstallerPath).empty()) << c.name;
  }
}

TEST_F(ForgeInstall, AnInstallerWithAnotherDigestIsNeitherKeptNorRun) {
  // A well-formed checksum, but of other bytes: it passes the format check, and the mismatch can
  // show only once the jar has been fetched.
  maven.serve("GET", kInstallerPath + ".sha1", FakeReply::bytes(sha1("other"), "text/plain"));
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().whole(), "Установщик Forge не прошёл проверку.");
  EXPECT_FALSE(fs::exists(jar()));
  EXPECT_FALSE(fs::exists(log()));
}

TEST_F(ForgeInstall, ACachedInstallerIsUsedWhileItsDigestMatches) {
  test_support::write_file(jar(), installer);
  ASSERT_TRUE(install());
  EXPECT_TRUE(maven.requests_to(kInstallerPath).empty());

  // With the marker in place the second install would return at once and never look at the changed
  // jar.
  fs::remove(marker());
  test_support::write_file(jar(), "an older installer");
  ASSERT_TRUE(install());
  EXPECT_EQ(maven.requests_to(kInstallerPath).size(), 1u);
  EXPECT_EQ(test_support::read_file(jar()), installer);
}

TEST_F(ForgeInstall, AnExistingLauncherProfilesFileIsKeptByteForByte) {
  // An install that rewrote the file, or insisted on parsing it, would fail here.
  test_support::write_file(dir / "launcher_profiles.json", "not even JSON");
  ASSERT_TRUE(install());
  EXPECT_EQ(test_support::read_file(dir / "launcher_profiles.json"), "not even JSON");
}

TEST_F(ForgeInstall, AnInstallThatFailsLeavesItsLogAndNoMarker) {
  const struct {
    InstallerMode mode;
    std::string error;
  } cases[] = {
      {InstallerMode::fail,
       "Установщик Forge завершился с ошибкой. Журнал в папке minecraft/installers."},
      {InstallerMode::no_profile, "Forge не создал профиль Minecraft."},
      {InstallerMode::hang, "Установка Forge не завершилась вовремя."},
  };
  for (const auto& c : cases) {
    publish(c.mode);
    auto installed = install("47.2.0", c.mode);
    ASSERT_FALSE(installed) << c.error;
    // Only the top message is compared, so a case is free to carry a cause beneath it.
    EXPECT_EQ(installed.error().outermost(), c.error);
    EXPECT_FALSE(fs::exists(marker())) << c.error;
    EXPECT_TRUE(fs::exists(log())) << c.error;
    EXPECT_TRUE(fs::exists(jar())) << c.error;
  }
}

TEST_F(ForgeInstall, ARuntimeWithoutItsConsoleJavaCannotRunTheInstaller) {
  // Takes the console Java script away. There is no marker yet, so the install cannot return early
  // and has to try to start it.
  fs::remove_all(dir / "runtime");
  auto installed = install();
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().outermost(), "Не удалось запустить установщик Forge.");
}

}  // namespace
