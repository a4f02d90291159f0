/*
 * Starts server::AppState from a config over a temporary folder and checks what the start loads,
 * changes in memory, cleans up or refuses. A test first writes the data files it needs, then calls
 * create, directly or through the fixture's start, and reads the state that comes back beside the
 * bound server. That result has to stay alive while a test relies on its port or keeps a reference
 * into its state. Later tests pass the state to free functions that resolve game, log and base
 * folders and the browser address, and change the disk between calls.
 */
#include "server/state/app_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cloud/fake_site.hpp"
#include "platform/digest.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Memory figures are in KiB while the settings count in MiB: 16 * 1024 * 1024 = 16777216 KiB, and
// divided by 1024 that is the 16384 the tests expect as max_memory.
constexpr std::uint64_t kSixteenGibInKib = 16ull * 1024 * 1024;

// GoogleTest builds a new fixture object for each test, so no data file written by one test is
// seen by another.
class AppStateTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, so two starts in one test do not collide unless the
  // test copies the first one's port. With `managed` false, managed_dir stays unset and the stored
  // paths and the data folder are used instead.
  server::AppStateConfig config(bool managed = true) const {
    server::AppStateConfig out;
    out.data_dir = {data_dir(), false};
    out.port = 0;
    if (managed) out.managed_dir = managed_dir();
    // A fixed answer keeps max_memory independent of the machine that runs the tests.
    out.measure_memory = [] { return platform::MemoryFigures{kSixteenGibInKib, std::nullopt}; };
    return out;
  }
  // This and managed_dir only build paths. Neither folder exists until a start, a call or
  // write_file makes it, and several tests depend on that.
  fs::path data_dir() const { return dir_ / "data"; }
  fs::path managed_dir() const { return dir_ / "TorvishLauncher"; }

  // For configs that must start. The tests that expect a refusal call AppState::create themselves
  // and look at the error.
  server::StartedState start(server::AppStateConfig with) const {
    auto started = server::AppState::create(std::move(with));
    EXPECT_TRUE(started) << (started ? "" : started.error().whole());
    return std::move(*started);
  }

  // As a fixture member it outlives the locals of a test body, so started states are destroyed
  // before it is.
  TempDir dir_;
};

TEST_F(AppStateTest, WithoutDataFilesTheDefaultsAnEmptyStoreAndNoActiveBuild) {
  auto started = start(config());
  // A reference into `started`, which therefore has to stay in scope for the whole test.
  const auto& state = *started.state;
  EXPECT_TRUE(fs::is_directory(data_dir()));
  // The config asked for port 0, so the origin can only be right if it is built from the port
  // actually bound.
  EXPECT_EQ(state.origin, "http://127.0.0.1:" + std::to_string(started.server.port()));
  EXPECT_EQ(state.max_memory, 16384u);
  EXPECT_EQ(state.accounts.copy(), storage::Database{});
  EXPECT_EQ(state.active_build.copy(), std::nullopt);
  const auto activity = state.activity.snapshot();
  EXPECT_EQ(activity.state, server::ActivityState::idle);
  EXPECT_EQ(activity.message, "");
  EXPECT_EQ(activity.progress, 0);
  EXPECT_FALSE(activity.download);
  EXPECT_FALSE(state.presence.is_set());
  // Loading writes nothing.
  EXPECT_EQ(test_support::list_names(data_dir()), std::vector<std::string>{});
}

// With a managed folder the stored paths give way to managed ones, and memory is brought into the
// range from 1024 to max_memory, here 16384: 512 rises to 1024, 65536 drops to 16384, and 8192
// stays. The file keeps the user's own values, so they apply again once no managed folder is set.
TEST_F(AppStateTest, ManagedPathsAndTheMemoryRangeApplyInMemoryOnly) {
  struct Case {
    std::uint32_t stored;
    std::uint32_t in_memory;
  };
  const Case cases[] = {{512, 1024}, {1024, 1024}, {8192, 8192}, {16384, 16384}, {65536, 16384}};
  for (const auto& c : cases) {
    // Each stored path differs from its managed value, so one that survived the load would show up
    // in the checks below.
    const std::string text = R"({"archive": "/elsewhere/pack.zip", "minecraft": "/elsewhere/mc",)"
                             R"( "java": "/usr/bin/java", "memory": )" +
                             std::to_string(c.stored) + "}";
    write_file(data_dir() / "settings.json", text);
    auto started = start(config());
    const auto settings = started.state->settings.copy();
    EXPECT_EQ(settings.memory, c.in_memory) << c.stored;
    EXPECT_EQ(settings.minecraft, managed_dir() / "minecraft");
    EXPECT_EQ(settings.archive, managed_dir() / "harbor-pack.zip");
    EXPECT_EQ(settings.java, fs::path("java"));
    // The text is compared byte for byte, so even rewriting the same values in another format
    // would fail.
    EXPECT_EQ(read_file(data_dir() / "settings.json"), text);
  }

  // The documented record names the Windows game executable.
  auto windows = config();
  // The config takes a pointer to the record, so it is a named local that lives past the start.
  const auto windows_record = platform::windows_x64();
  windows.system = &windows_record;
  // settings.json from the last round of the loop is still there, so this start also replaces a
  // stored /usr/bin/java.
  EXPECT_EQ(start(std::move(windows)).state->settings.copy().java, fs::path("javaw.exe"));
}

TEST_F(AppStateTest, WithoutAManagedFolderTheStoredPathsStay) {
  write_file(data_dir() / "settings.json",
             R"({"archive": "/p/pack.zip", "minecraft": "/p/mc", "java": "/usr/bin/java"})");
  const auto settings = start(config(false)).state->settings.copy();
  EXPECT_EQ(settings.archive, fs::path("/p/pack.zip"));
  EXPECT_EQ(settings.minecraft, fs::path("/p/mc"));
  EXPECT_EQ(settings.java, fs::path("/usr/bin/java"));
}

// The first figure of the first case, 512 * 1024 KiB, is 512 MiB, below the lower bound, so
// max_memory is raised to 1024. When the system answers neither question the maximum is 4096.
TEST_F(AppStateTest, MemoryMeasureFollowsTheSystemsAnswers) {
  struct Case {
    platform::MemoryFigures figures;
    std::uint32_t max_memory;
  };
  const Case cases[] = {
      {{512 * 1024, 768ull * 1024 * 1024}, 1024},
      {{std::nullopt, std::nullopt}, 4096},
  };
  for (const auto& c : cases) {
    auto with = config();
    // The capture copies the figures into the lambda, so the config does not refer back to the
    // table.
    with.measure_memory = [figures = c.figures] { return figures; };
    EXPECT_EQ(start(std::move(with)).state->max_memory, c.max_memory);
  }
}

// An id is kept when it has exactly 64 hex digits in either case. The "../" id is also 64
// characters long, so it is the character check that drops it, not the length. A dropped build
// does not fail the start, unlike a file that cannot be parsed.
TEST_F(AppStateTest, ActiveBuildWithAnIdThatCannotNameAFolderIsDropped) {
  struct Case {
    std::string id;
    bool kept;
  };
  const Case cases[] = {
      {std::string(64, 'a'), true},        {std::string(32, 'A') + std::string(32, '9'), true},
      {std::string(63, 'a'), false},       {std::string(65, 'a'), false},
      {std::string(63, 'a') + "g", false}, {"../" + std::string(61, 'a'), false},
  };
  for (const auto& c : cases) {
    // Everything but the id is valid in each case, so the id alone decides the outcome.
    write_file(data_dir() / "active-build.json",
               R"({"id": ")" + c.id +
                   R"(", "build": {"name": "B", "version": "1.20.1"}, "mods": 1, "worlds": 2,)"
                   R"( "resourcepacks": 3, "shaderpacks": 4})");
    const auto active = start(config()).state->active_build.copy();
    // An ASSERT, because active->id is read below and needs a value.
    ASSERT_EQ(active.has_value(), c.kept) << c.id;
    if (c.kept) {
      // For the id of 32 'A' and 32 '9' this proves that loading turns the letters to lower case.
      EXPECT_TRUE(platform::is_lowercase_hex(active->id, 64)) << active->id;
    }
  }
}

TEST_F(AppStateTest, ABrokenDataFileFailsTheStart) {
  for (const char* name : {"settings.json", "accounts.json", "active-build.json"}) {
    // Leaves one broken file at a time; otherwise the error could name the file of an earlier
    // round. write_file makes the folder again.
    fs::remove_all(data_dir());
    write_file(data_dir() / name, "{\"broken\": ");
    auto started = server::AppState::create(config());
    ASSERT_FALSE(started) << name;
    EXPECT_EQ(started.error().outermost(), "Не читается файл " + (data_dir() / name).string());
  }
}

TEST_F(AppStateTest, ADataFolderThatCannotBeMadeFailsNamingTheFolderAndTheCause) {
  // A regular file stands where a parent folder is needed, so creating "data" below it fails with
  // not_a_directory.
  write_file(dir_ / "file", "x");
  auto with = config();
  with.data_dir = {dir_ / "file" / "data", false};
  auto started = server::AppState::create(std::move(with));
  ASSERT_FALSE(started);
  // The chain runs from the outermost message to the cause. The cause's text is taken from the
  // standard error code, not written out, since its wording belongs to the system.
  EXPECT_EQ(started.error().chain(),
            (std::vector<std::string>{"Не удалось создать папку данных " +
                                          (dir_ / "file" / "data").string(),
                                      std::make_error_code(std::errc::not_a_directory).message()}));
}

// A launcher killed during a save leaves the store's temporary file behind;
// the next start removes exactly those, once it holds the port.
TEST_F(AppStateTest, TheStartRemovesTheStoresLeftoverTemporariesAndNothingElse) {
  // The names that may go are ".tmp" followed by exactly six ASCII letters or digits. Each name in
  // `kept` but settings.json breaks that pattern in one way.
  const std::vector<std::string> leftovers = {".tmpAb12Cd", ".tmp000000", ".tmpZZZZZZ"};
  const std::vector<std::string> kept = {
      ".tmpAb12C",    // five characters
      ".tmpAb12Cde",  // seven
      ".tmpAb-2Cd",   // not a letter or digit
      ".TMPAb12Cd",   // another prefix
      "x.tmpAb12Cd",  // the pattern inside a longer name
      "settings.json",
  };
  // Half a JSON object, as an interrupted save would leave it.
  for (const auto& name : leftovers) write_file(data_dir() / name, "{\"memory\": ");
  for (const auto& name : kept) {
    // settings.json needs valid content because the start loads it; the other names are never
    // parsed.
    write_file(data_dir() / name, name == "settings.json" ? "{\"memory\": 2048}" : "kept");
  }
  // "Folder" has six letters, so the name fits the pattern and only being a folder saves it. The
  // same holds for the link ".tmpLinked" below.
  fs::create_directory(data_dir() / ".tmpFolder");
  // The name fits too, but it lies one level down, where the cleanup must not go.
  write_file(data_dir() / "webview" / ".tmpAb12Cd", "a subfolder's file");
  write_file(dir_ / "target", "a link's target");
  fs::create_symlink(dir_ / "target", data_dir() / ".tmpLinked");

  {
    // A second launcher that cannot take the port leaves everything alone.
    auto first = start(config(false));
    write_file(data_dir() / ".tmpSecond", "written while the first runs");
    auto second_config = config(false);
    second_config.port = first.server.port();
    // The port is refused before any cleanup, so a second launcher cannot delete a temporary file
    // the running one is still writing.
    ASSERT_FALSE(server::AppState::create(std::move(second_config)));
    EXPECT_TRUE(fs::exists(data_dir() / ".tmpSecond"));
    fs::remove(data_dir() / ".tmpSecond");
    // The first start has already removed these, so they are written again to give the next start
    // something to remove.
    for (const auto& name : leftovers) write_file(data_dir() / name, "{\"memory\": ");
  }

  auto started = start(config(false));
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {".tmpFolder", ".tmpLinked", "webview"});
  // The expected names are sorted to match the order in which list_names returns them.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(test_support::list_names(data_dir()), expected);
  EXPECT_EQ(read_file(data_dir() / "webview" / ".tmpAb12Cd"), "a subfolder's file");
  EXPECT_EQ(read_file(dir_ / "target"), "a link's target");
  EXPECT_EQ(started.state->settings.copy().memory, 2048u);
}

TEST_F(AppStateTest, ASecondLauncherOnTheSamePortFailsToStart) {
  // Has to stay alive until the end of the test, since it is what keeps the port taken.
  auto first = start(config());
  auto second_config = config();
  second_config.port = first.server.port();
  auto second = server::AppState::create(std::move(second_config));
  ASSERT_FALSE(second);
  const std::string prefix = "Локальный интерфейс не запустился: ";
  // The system's cause is part of the one message and not a second link of the chain, which is why
  // the text is checked by prefix and length.
  ASSERT_EQ(second.error().chain().size(), 1u);
  EXPECT_TRUE(second.error().whole().starts_with(prefix)) << second.error().whole();
  EXPECT_GT(second.error().whole().size(), prefix.size()) << "the cause is filled in";
}

// Both starts use the same data folder, so a token that was saved and loaded again would come out
// equal.
TEST_F(AppStateTest, EveryRunHasItsOwnDesktopToken) {
  auto first = start(config());
  auto second = start(config());
  EXPECT_TRUE(platform::is_lowercase_hex(first.state->desktop_token, 64));
  EXPECT_TRUE(platform::is_lowercase_hex(second.state->desktop_token, 64));
  EXPECT_NE(first.state->desktop_token, second.state->desktop_token);
}

// The disk is looked at on every call: one started state gives different answers as the folder
// changes. A missing entry, a file and a link to a real folder all lead to the path under the data
// folder, which is returned although the test never creates it.
TEST_F(AppStateTest, GameFolderIsUnderTheManagedFolderOnlyWhenItIsARealFolderThere) {
  auto started = start(config());
  const auto& state = *started.state;
  pack::Installed build;
  build.id = std::string(64, 'c');
  const auto managed_game = managed_dir() / "instances" / build.id / "game";
  const auto data_game = data_dir() / "instances" / build.id / "game";

  EXPECT_EQ(server::resolve_game_path(state, build), data_game);  // nothing there
  // Also creates the parent folders, which the link and the single-level create_directory below
  // need.
  write_file(managed_game, "a file");
  EXPECT_EQ(server::resolve_game_path(state, build), data_game);
  fs::remove(managed_game);
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", managed_game);
  EXPECT_EQ(server::resolve_game_path(state, build), data_game);
  fs::remove(managed_game);
  fs::create_directory(managed_game);
  EXPECT_EQ(server::resolve_game_path(state, build), managed_game);

  // The real game folder under the managed folder still exists here, but a state without a managed
  // folder does not look there.
  auto unmanaged = start(config(false));
  EXPECT_EQ(server::resolve_game_path(*unmanaged.state, build), data_game);
}

// A missing entry, a folder and a link to a regular file each give no path. As with the game
// folder, the answer follows the disk at the time of the call.
TEST_F(AppStateTest, GameLogOnlyWhenItIsARegularFile) {
  auto started = start(config());
  const auto& state = *started.state;
  const auto log = data_dir() / "minecraft.log";
  EXPECT_EQ(server::minecraft_log_path(state), std::nullopt);
  fs::create_directory(log);
  EXPECT_EQ(server::minecraft_log_path(state), std::nullopt);
  fs::remove(log);
  write_file(dir_ / "real.log", "x");
  fs::create_symlink(dir_ / "real.log", log);
  EXPECT_EQ(server::minecraft_log_path(state), std::nullopt);
  // Removes the link and not real.log, which makes room for a regular file at the same path.
  fs::remove(log);
  write_file(log, "x");
  EXPECT_EQ(server::minecraft_log_path(state), log);
}

TEST_F(AppStateTest, BaseFolderIsTheManagedFolderWhenThereIsOne) {
  auto managed = start(config());
  EXPECT_EQ(server::ensure_base_dir(*managed.state), managed_dir());
  EXPECT_TRUE(fs::is_directory(managed_dir()));
  auto unmanaged = start(config(false));
  EXPECT_EQ(server::ensure_base_dir(*unmanaged.state), data_dir());

  // A managed folder that cannot be made does not stop the start, which `start` expects to
  // succeed; the failure appears only when ensure_base_dir is called.
  write_file(dir_ / "blocker", "x");
  auto blocked = config();
  blocked.managed_dir = dir_ / "blocker" / "TorvishLauncher";
  EXPECT_FALSE(server::ensure_base_dir(*start(std::move(blocked)).state));
}

TEST_F(AppStateTest, TheBrowserOpensTheSitesChosenOriginOrTheLocalSitePage) {
  auto local = start(config());
  EXPECT_EQ(server::browser_url(*local.state), local.state->origin + "/register");

  // Declared before the config and the state that use its client, so it is destroyed after them.
  cloud_test::FakeSite fake;
  auto with_site = config();
  with_site.site = fake.healthy_client();
  auto started = start(std::move(with_site));
  EXPECT_EQ(server::browser_url(*started.state), cloud_test::kOrigin + "/");
}

}  // namespace
