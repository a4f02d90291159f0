// From a version id to a running game: each form of id installed from the
// fake Mojang mirror (with Forge's installer and Fabric's services beside
// it), then started under the real Java through the ordinary game launch.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/version_install.hpp"
#include "fake_forge_installer.hpp"
#include "game/launch.hpp"
#include "platform/digest.hpp"
#include "support/fake_https_server.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/java_classes.hpp"
#include "support/recording_game.hpp"
#include "support/recording_reporter.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::has_pair;
using test_support::LaunchRecord;
using test_support::read_launch_record;
using nlohmann::json;
using test_support::FakeHttpsServer;
using test_support::FakeReply;

// No space follows "to" because the property's value begins with one: "
// net.minecraft.client.main.Main " prints as "knot hands over to net.minecraft.client.main.Main".
// The arguments are passed on unchanged, so the Fabric cases can check the same launch record as
// the others.
constexpr const char* kKnotSource = R"java(
package net.fabricmc.loader.impl.launch.knot;

public class KnotClient {
  public static void main(String[] args) throws Exception {
    System.out.println("knot hands over to" + System.getProperty("FabricMcEmu"));
    net.minecraft.client.main.Main.main(args);
  }
}
)java";

// This is the Maven layout of net.fabricmc:fabric-loader:0.16.9: the dots of the group become
// slashes, then come artifact, version and file name. The same path serves the jar and finds it
// below libraries/.
constexpr const char* kLoaderPath = "net/fabricmc/fabric-loader/0.16.9/fabric-loader-0.16.9.jar";


// Compiles the Java classes once for the suite and gives each test its own servers and folders.
// install() has to come before launch(), which starts the game with the Java that the installation
// put into the Minecraft folder.
class VersionLaunch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const test_support::GameJars jars = test_support::compile_game_jars(kKnotSource);
    client_jar_ = new std::string(jars.client);
    loader_jar_ = new std::string(jars.loader);
  }
  static void TearDownTestSuite() {
    delete client_jar_;
    delete loader_jar_;
  }

  static test_support::FakeMojangVersion version() {
    test_support::FakeVersionOptions options;
    options.client_jar = *client_jar_;
    // The jar holds files for both systems and a manifest. Only the Linux library may reach the
    // game's natives folder, without its linux/x64/ directories.
    options.natives_jar = test_support::zip_bytes({{.name = "linux/x64/libnative.so", .bytes = "so"},
                                  {.name = "windows/x64/native.dll", .bytes = "dll"},
                                  {.name = "META-INF/MANIFEST.MF", .bytes = "m"}});
    return test_support::generate_fake_version(options);
  }

  void SetUp() override {
    bootstrap_test::serve_forge_installer(mirror, "1.21.1", "47.2.0");
    const std::string maven_base = "https://maven.fabricmc.net/";
    maven.serve("GET", std::string("/") + kLoaderPath,
                FakeReply::bytes(*loader_jar_, "application/java-archive"));
    // The installer can compare the jar with this digest, so both are made from the same bytes.
    maven.serve("GET", std::string("/") + kLoaderPath + ".sha512",
                FakeReply::bytes(platform::hex_digest(platform::DigestKind::sha512, *loader_jar_),
                                 "text/plain"));
    // The service calls the profile fabric-loader-0.16.9-1.21.1, while the test expects it to be
    // installed as torvish-fabric-0.16.9-1.21.1. The spaces around the class name in the jvm
    // argument have to survive into the command line, where the first of them shows in the printed
    // text.
    const json profile = {
        {"id", "fabric-loader-0.16.9-1.21.1"},
        {"inheritsFrom", "1.21.1"},
        {"mainClass", "net.fabricmc.loader.impl.launch.knot.KnotClient"},
        {"arguments",
         {{"game", json::array()}, {"jvm", {"-DFabricMcEmu= net.minecraft.client.main.Main "}}}},
        {"libraries", {{{"name", "net.fabricmc:fabric-loader:0.16.9"}, {"url", maven_base}}}},
    };
    metadata.serve("GET", "/v2/versions/loader/1.21.1/0.16.9/profile/json",
                   FakeReply::json(200, profile.dump()));
    // Only the game's own folder is made here; the Minecraft folder is left to the installation.
    fs::create_directories(game_directory());
  }

  Result<std::string> install(std::string_view id) {
    bootstrap::VersionInstallConfig config;
    config.agent = mirror.agent_config();
    // The mirror's configuration covers Mojang's hosts. These two entries send Fabric's real host
    // names to the local servers as well, so the addresses in the profile need no change.
    config.agent.connect_to.push_back(metadata.connect_to("meta.fabricmc.net"));
    config.agent.connect_to.push_back(maven.connect_to("maven.fabricmc.net"));
    config.forge.times.poll_interval = std::chrono::milliseconds(20);
    return bootstrap::ensure_version_installed(minecraft(), id, reporter, config);
  }

  // Starts the profile as a play job would, and waits for the game to end.
  void launch(const std::string& profile_id) {
    settings::Settings settings;
    settings.minecraft = minecraft();
    settings.java = platform::host().game_java_file;  // the runtime's Java
    settings.memory = 256;
    auto game = game::launch_game(dir / "data",
                                  {.game_directory = game_directory(), .profile_id = profile_id},
                                  settings, "Player");
    // ASSERT_TRUE returns without a value when it fails, which is why launch() is void.
    ASSERT_TRUE(game) << profile_id << ": " << game.error().whole();
    // The log and the launch record are complete only once the process has ended, so nothing reads
    // them before this.
    auto status = game->process().wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success()) << profile_id << ": " << status->describe() << "\n"
                                   << test_support::read_file(dir / "data" / "minecraft.log");
  }

  fs::path minecraft() const { return dir / "minecraft"; }
  fs::path game_directory() const { return dir / "instance" / "game"; }

  static std::string* client_jar_;
  static std::string* loader_jar_;

  // version() reads client_jar_ while the fixture is being built. That works because GoogleTest
  // runs SetUpTestSuite before it constructs the first fixture.
  test_support::FakeMojangMirror mirror{version()};
  FakeHttpsServer metadata{{"meta.fabricmc.net"}};
  FakeHttpsServer maven{{"maven.fabricmc.net"}};
  test_support::TempDir dir;
  test_support::RecordingReporter reporter;
};

std::string* VersionLaunch::client_jar_ = nullptr;
std::string* VersionLaunch::loader_jar_ = nullptr;

TEST_F(VersionLaunch, EveryFormOfIdInstallsAndStartsUnderTheRuntimesJava) {
  fs::create_directories(dir / "data");
  const struct {
    const char* id;
    const char* profile;
    std::vector<std::string> own_classpath;  // below the Minecraft folder
    std::vector<std::string> own_arguments;
    const char* own_output;
  } cases[] = {
      {"1.21.1", "1.21.1", {}, {}, nullptr},
      {"1.21.1-forge-47.2.0",
       "1.21.1-forge-47.2.0",
       {"libraries/" + bootstrap_test::forge_library_path("1.21.1", "47.2.0")},
       {"--fml.forgeVersion", "47.2.0"},
       nullptr},
      {"fabric-loader-0.16.9-1.21.1",
       "torvish-fabric-0.16.9-1.21.1",
       {std::string("libraries/") + kLoaderPath},
       {},
       "knot hands over to net.minecraft.client.main.Main"},
      // The generated profile's own id names the same loader and version.
      {"torvish-fabric-0.16.9-1.21.1",
       "torvish-fabric-0.16.9-1.21.1",
       {std::string("libraries/") + kLoaderPath},
       {},
       "knot hands over to net.minecraft.client.main.Main"},
  };
  // The cases share one Minecraft folder, so later ids build on the Minecraft and Java files of
  // the first. Each launch uses the same game folder too, so its record is read before the next
  // case starts.
  for (const auto& c : cases) {
    auto profile = install(c.id);
    ASSERT_TRUE(profile) << c.id << ": " << profile.error().whole();
    // The returned id is the profile to start and may differ from the one asked for:
    // "fabric-loader-0.16.9-1.21.1" gives "torvish-fabric-0.16.9-1.21.1".
    EXPECT_EQ(*profile, c.profile);
    launch(*profile);

    const LaunchRecord record = read_launch_record(game_directory() / "launch-record.txt");
    EXPECT_TRUE(has_pair(record.arguments, "--username", "Player")) << c.id;
    EXPECT_TRUE(has_pair(record.arguments, "--version", c.profile)) << c.id;
    EXPECT_TRUE(has_pair(record.arguments, "--assetIndex", "17")) << c.id;
    // The list is either empty or one option followed by its value.
    if (!c.own_arguments.empty()) {
      EXPECT_TRUE(has_pair(record.arguments, c.own_arguments[0], c.own_arguments[1])) << c.id;
    }
    // The 256 set in launch() becomes the heap limit and has to be the first JVM argument.
    EXPECT_EQ(record.jvm.front(), "-Xmx256M") << c.id;
    EXPECT_EQ(record.natives, std::vector<std::string>{"libnative.so"}) << c.id;

    // Every entry is a file in place, the game's own jar among them.
    ASSERT_FALSE(record.classpath.empty()) << c.id;
    for (const auto& entry : record.classpath) {
      EXPECT_TRUE(fs::is_regular_file(entry)) << c.id << ": " << entry;
    }
    std::vector<std::string> expected = c.own_classpath;
    // Forge and Fabric profiles also run the jar in the plain version's folder, not a copy under
    // their own id.
    expected.push_back("versions/1.21.1/1.21.1.jar");
    for (const auto& relative : expected) {
      // The entries are compared as text, so they have to be full paths spelled just as
      // minecraft() spells them.
      EXPECT_NE(std::ranges::find(record.classpath, (minecraft() / relative).string()),
                record.classpath.end())
          << c.id << ": " << relative;
    }

    const std::string log = test_support::read_file(dir / "data" / "minecraft.log");
    // Standard output and standard error must both end up in the one log file.
    EXPECT_NE(log.find("to standard output\n"), std::string::npos) << c.id << ": " << log;
    EXPECT_NE(log.find("to standard error\n"), std::string::npos) << c.id << ": " << log;
    // This line is printed by KnotClient alone, so it proves that the Fabric profile's main class
    // was started and not Minecraft's directly.
    if (c.own_output != nullptr) {
      EXPECT_NE(log.find(c.own_output), std::string::npos) << c.id << ": " << log;
    }
  }
}

}  // namespace
