/*
 * Tests bootstrap::install_java_runtime against a fake Mojang mirror. start() generates a version,
 * with edits to its index or manifest where a test wants them, and install() then runs with the
 * platform that config_ holds at that moment. Nearly everything is judged from outside: the files,
 * links and permissions under java_home(), the URLs the mirror was asked for and the progress
 * events. Several tests install twice into the same folder, because a cached manifest changes what
 * the second run asks for.
 */
#include "bootstrap/java_runtime.hpp"

#include <gtest/gtest.h>

#include <string>

#include "game/java_location.hpp"
#include "platform/open_file.hpp"
#include "platform/process.hpp"
#include "support/fake_mojang_mirror.hpp"
#include "support/manual_clock.hpp"
#include "support/recording_reporter.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::FakeMojangMirror;
using test_support::FakeVersionOptions;
using test_support::RecordingReporter;

constexpr char kComponent[] = "java-runtime-delta";

// Wraps an edit of the manifest's "files" object in version options. It takes effect when start()
// generates the version, so it has to be passed there, before install().
FakeVersionOptions with_runtime_files(std::function<void(json&, const std::string&)> edit) {
  FakeVersionOptions options;
  options.edit_runtime_files = std::move(edit);
  return options;
}

class JavaRuntime : public ::testing::Test {
 protected:
  // May be called again within a test. The mirror and the client are replaced, while dir_ keeps
  // whatever earlier runs wrote.
  void start(FakeVersionOptions options = {}) {
    client_.reset();  // its kept-alive connections go before the server does
    mirror_.emplace(test_support::generate_fake_version(options));
    client_.emplace(mirror_->client());
  }
  Status install(std::string_view component = kComponent) {
    return bootstrap::install_java_runtime(*client_, dir_.path(), component, reporter_, config_);
  }
  // Follows config_.platform, so a test that changes the platform gets another folder from then
  // on.
  fs::path java_home() const {
    return game::java_home_path(dir_.path(), kComponent, config_.platform);
  }
  // Adds up the raw sizes of the "file" entries alone, since directories and links bring no bytes
  // to download. This gives the total that the first progress event has to announce.
  std::uint64_t runtime_file_bytes(const std::string& platform_key) const {
    const auto manifest = json::parse(
        mirror_->version().bytes(mirror_->version().runtime_manifest_urls.at(platform_key)));
    std::uint64_t total = 0;
    for (const auto& [path, entry] : manifest["files"].items()) {
      if (entry["type"] == "file") total += entry["downloads"]["raw"]["size"].get<std::uint64_t>();
    }
    return total;
  }

  std::optional<FakeMojangMirror> mirror_;
  std::optional<cloud::HttpClient> client_;
  test_support::TempDir dir_;
  RecordingReporter reporter_;
  test_support::ManualClock clock_;
  // Holds the address of clock_, which is declared before it and therefore outlives it.
  bootstrap::PreparationConfig config_{.platform = platform::linux_x64(), .clock = &clock_};
};

TEST_F(JavaRuntime, InstallsARuntimeThatRuns) {
  start();
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().whole();
  // The layout is spelled out here, with the component's name both above and below the platform
  // key. Other tests go by java_home().
  const fs::path home = dir_ / "runtime" / kComponent / "linux" / kComponent;
  ASSERT_EQ(java_home(), home);

  // The manifest is kept byte for byte as it was served, and later runs read this copy.
  EXPECT_EQ(test_support::read_file(home / "torvish-runtime-manifest.json"),
            mirror_->version().bytes(mirror_->version().runtime_manifest_urls.at("linux")));
  // Execute bits are set file by file: bin/java gets one and lib/modules must not.
  const auto java_perms = fs::status(home / "bin" / "java").permissions();
  EXPECT_NE(java_perms & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(home / "lib" / "modules").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  // The link keeps its relative target as text, and reading through it has to reach the file of
  // java.base.
  ASSERT_TRUE(fs::is_symlink(home / "legal" / "java.desktop" / "LICENSE"));
  EXPECT_EQ(fs::read_symlink(home / "legal" / "java.desktop" / "LICENSE"),
            fs::path("../java.base/LICENSE"));
  EXPECT_EQ(test_support::read_file(home / "legal" / "java.desktop" / "LICENSE"),
            test_support::read_file(home / "legal" / "java.base" / "LICENSE"));

  // Two events are expected: one before the first byte, with the full total, and one at 100
  // percent.
  const auto events = reporter_.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].message, "Скачиваем Java");
  EXPECT_EQ(events[0].figures->received, 0u);
  EXPECT_EQ(events[0].figures->total, runtime_file_bytes("linux"));
  EXPECT_EQ(events[1].percent, 100);

  // The installed bin/java runs the machine's Java.
  if (test_support::machine_java_path().empty()) GTEST_SKIP() << "no Java on this machine";
  auto output = platform::OpenFile::create_or_truncate(dir_ / "java-output.txt");
  ASSERT_TRUE(output);
  // Java prints its version to standard error, so the search below also relies on the output file
  // receiving that stream.
  auto child = platform::ChildProcess::start({.program = home / "bin" / "java",
                                              .arguments = {"-version"},
                                              .working_folder = dir_.path(),
                                              .output = &*output});
  ASSERT_TRUE(child) << child.error().whole();
  auto ended = child->wait();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->success()) << ended->describe();
  EXPECT_NE(test_support::read_file(dir_ / "java-output.txt").find("version"), std::string::npos);
}

TEST_F(JavaRuntime, CachedManifestIsUsedForGood) {
  start();
  ASSERT_TRUE(install());
  const auto requests = mirror_->requested_urls().size();
  // The index is gone and one file is damaged: only that file is fetched.
  mirror_->fail_with_status(mirror_->version().runtime_index_url, 500);
  const fs::path modules = java_home() / "lib" / "modules";
  test_support::write_file(modules, "damaged");

  RecordingReporter second;
  ASSERT_TRUE(bootstrap::install_java_runtime(*client_, dir_.path(), kComponent, second, config_));
  const auto urls = mirror_->requested_urls();
  // The count leaves room for one request, which the next line shows to be for a runtime file and
  // not for the manifest.
  ASSERT_EQ(urls.size(), requests + 1);
  EXPECT_TRUE(urls.back().starts_with("https://piston-data.mojang.com/v1/objects/"));
  const auto events = second.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].figures->received, 0u);
  EXPECT_EQ(events[0].figures->total, 4096u);  // the size of lib/modules alone

  // With nothing to fetch there are no events at all, not even a closing one at 100 percent.
  RecordingReporter third;
  ASSERT_TRUE(bootstrap::install_java_runtime(*client_, dir_.path(), kComponent, third, config_));
  EXPECT_EQ(mirror_->requested_urls().size(), requests + 1);
  EXPECT_TRUE(third.events().empty());
}

TEST_F(JavaRuntime, SecondRunRestoresExecutableBitsAndLinksWithoutRequests) {
  start();
  ASSERT_TRUE(install());
  const auto requests = mirror_->requested_urls().size();
  const fs::path java = java_home() / "bin" / "java";
  const fs::path link = java_home() / "legal" / "java.desktop" / "LICENSE";
  // The file's bytes stay intact, so a check of length and digest still passes. The bits have to
  // be restored even though no download takes place.
  fs::permissions(java, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::remove);
  fs::remove(link);
  // The link exists again but with a wrong target, so finding some link in place is not enough:
  // its target has to be compared.
  fs::create_symlink("../../elsewhere", link);

  ASSERT_TRUE(install());
  EXPECT_EQ(mirror_->requested_urls().size(), requests);
  EXPECT_NE(fs::status(java).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::read_symlink(link), fs::path("../java.base/LICENSE"));
}

TEST_F(JavaRuntime, CachedManifestThatIsNotJsonFailsWithoutTheIndex) {
  start();
  // The cached copy is read before the index is asked for. A broken one is therefore an error, and
  // is not quietly replaced by a fresh download.
  test_support::write_file(java_home() / "torvish-runtime-manifest.json", "{broken");
  EXPECT_FALSE(install());
  EXPECT_TRUE(mirror_->requested_urls().empty());
}

TEST_F(JavaRuntime, BadComponentsAreRefusedBeforeTheDisk) {
  start();
  // The last name consists of allowed letters and is refused for its length of 129 alone.
  for (const std::string& component :
       std::vector<std::string>{"", "java runtime", "java/runtime", std::string(129, 'j')}) {
    auto result = install(component);
    ASSERT_FALSE(result) << component;
    EXPECT_EQ(result.error().whole(), "Некорректный компонент Java.") << component;
  }
  EXPECT_TRUE(mirror_->requested_urls().empty());
  EXPECT_TRUE(test_support::list_names(dir_.path()).empty());
  // Letters, digits and + . _ - pass the test; this one is simply not published.
  auto allowed = install("a+B._-9");
  ASSERT_FALSE(allowed);
  EXPECT_EQ(allowed.error().whole(), "Mojang не публикует Java a+B._-9 для этой версии Linux.");
}

TEST_F(JavaRuntime, IndexWithoutReleasesForTheComponent) {
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    std::string message;
  };
  const std::string not_published =
      "Mojang не публикует Java java-runtime-delta для этой версии Linux.";
  const Case cases[] = {
      {"no platform", [](json& index) { index.erase("linux"); }, not_published},
      {"no component", [](json& index) { index["linux"].erase(kComponent); }, not_published},
      {"empty releases", [](json& index) { index["linux"][kComponent] = json::array(); },
       not_published},
      {"index not an object", [](json& index) { index = json::array(); }, not_published},
      {"release without a manifest",
       [](json& index) { index["linux"][kComponent][0].erase("manifest"); },
       "invalid type: null, expected struct Download"},
  };
  // All cases share dir_. That works only while none of them caches a manifest, because a cached
  // one would keep the next case's index from being read.
  for (const auto& c : cases) {
    FakeVersionOptions options;
    options.edit_runtime_index = c.edit;
    start(options);
    auto result = install();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().whole(), c.message) << c.name;
  }
}

TEST_F(JavaRuntime, UnsupportedEntryStopsTheWalkBeforeAnyDownload) {
  // Windows runtimes have no links: one there stops the walk.
  start(with_runtime_files([](json& files, const std::string&) {
    files["bin/keytool"] = {{"type", "link"}, {"target", "java"}};
  }));
  config_.platform = platform::windows_x64();
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "Неподдерживаемый тип файла Java для Windows.");
  // "bin" sorts before "bin/keytool" and was made; no runtime file was fetched.
  EXPECT_TRUE(fs::is_directory(java_home() / "bin"));
  // Requests for metadata are fine at this point; only URLs on the host of the runtime files would
  // mean that a download had begun.
  for (const auto& url : mirror_->requested_urls()) {
    EXPECT_FALSE(url.starts_with("https://piston-data.mojang.com/")) << url;
  }

  start(with_runtime_files([](json& files, const std::string&) {
    files["bin/fifo"] = {{"type", "pipe"}};
  }));
  // The Linux key leads to another java_home(), so what the Windows run left behind does not get
  // in the way.
  config_.platform = platform::linux_x64();
  result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "Неподдерживаемый тип файла Java для Linux.");
}

TEST_F(JavaRuntime, LinksThatLeaveTheRuntimeFolderAreRefused) {
  // From lib, the first target climbs to the component folder, then "linux", then the outer
  // component folder, then "runtime", and so names runtime/outside. Steps upwards are not refused
  // as such: the LICENSE link uses one and stays inside.
  for (const char* target : {"../../../../outside", "/etc/passwd"}) {
    start(with_runtime_files([&](json& files, const std::string&) {
      files["lib/escape"] = {{"type", "link"}, {"target", target}};
    }));
    auto result = install();
    ASSERT_FALSE(result) << target;
    EXPECT_EQ(result.error().whole(), "Недопустимая ссылка в файлах Java.") << target;
    // symlink_status looks at the link itself. A plain exists() follows it, and would report
    // nothing for a link that was made but leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(java_home() / "lib" / "escape"))) << target;
  }
}

TEST_F(JavaRuntime, UnsafeManifestPathIsRefused) {
  start(with_runtime_files([](json& files, const std::string&) {
    // A directory needs no download, so the path itself is what gets refused.
    files["../evil"] = {{"type", "directory"}};
  }));
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "Недопустимый путь файла Minecraft.");
}

TEST_F(JavaRuntime, RuntimeWithoutTheGameJavaFailsAfterItsDownloads) {
  // Only the entry for bin/java goes. Its absence is noticed after the other files have been
  // fetched, which is why lib/modules is on disk at the end.
  start(with_runtime_files([](json& files, const std::string&) { files.erase("bin/java"); }));
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "В комплекте отсутствует Java для Minecraft.");
  EXPECT_TRUE(fs::is_regular_file(java_home() / "lib" / "modules"));
}

TEST_F(JavaRuntime, ManifestWithoutFiles) {
  // The manifest is still valid JSON, but its "files" value is an array where an object of paths
  // is needed.
  start(with_runtime_files([](json& files, const std::string&) { files = json::array(); }));
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "Отсутствует список файлов Java.");
}

TEST_F(JavaRuntime, WindowsLayoutUsesItsOwnKeyAndJavaFile) {
  start();
  // The platform is just a value in config_, so the Windows layout can be checked on any machine.
  config_.platform = platform::windows_x64();
  auto installed = install();
  ASSERT_TRUE(installed) << installed.error().whole();
  const fs::path home = dir_ / "runtime" / kComponent / "windows-x64" / kComponent;
  EXPECT_TRUE(fs::is_regular_file(home / "bin" / "javaw.exe"));
}

}  // namespace
