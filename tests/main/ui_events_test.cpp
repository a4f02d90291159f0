/*
 * Feeds page commands and close requests to handle_ui_event, then checks the desktop calls it
 * made, in order, and the exit code it gave. The fixture joins a real application state on
 * temporary folders, a recording desktop and an update channel in one context. An empty exit code
 * means the launcher goes on running; a number ends it. The recorded calls pile up for the length
 * of a test, so tests with several steps clear them before each new expectation.
 */
#include "main/ui_events.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/recording_host.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::CloseRequested;
using platform::PageCommand;
using test_support::write_file;

const std::string kDigest(64, 'a');
const std::string kOtherDigest(64, 'b');

// A launcher state on temporary folders (no site, a managed folder that does
// not exist yet) and the recording desktop the commands act on.
class UiEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    server::AppStateConfig config;
    config.data_dir = {dir_ / "data", false};
    config.port = 0;
    config.managed_dir = managed();
    auto started = server::AppState::create(std::move(config));
    ASSERT_TRUE(started) << started.error().whole();
    state_ = started->state;
    // The context was built while state_ was still null, so it has to be given the state once that
    // exists.
    context_.state = state_;
  }

  fs::path managed() const { return dir_ / "TorvishLauncher"; }
  fs::path data() const { return dir_ / "data"; }
  // An instance lives at maps/<id>/instances/<digest> under the managed folder.
  fs::path instance(const std::string& id, const std::string& digest) const {
    return managed() / "maps" / id / "instances" / digest;
  }
  // A catalog map instance that has finished installing.
  fs::path ready_instance(const std::string& id, const std::string& digest) const {
    // Two things make an instance ready: a regular file named catalog-ready and, beside it, the
    // game folder. The path returned is the game folder, since that is what the commands open.
    write_file(instance(id, digest) / "catalog-ready", "");
    fs::create_directories(instance(id, digest) / "game");
    return instance(id, digest) / "game";
  }

  // Runs the commands in order; gives the exit code of the last one.
  std::optional<int> run(const std::vector<std::string>& commands) {
    std::optional<int> code;
    for (const auto& command : commands) {
      // Each result overwrites the one before, so an exit code from an earlier command in the list
      // would not be seen.
      code = main::handle_ui_event(PageCommand{command}, context_);
    }
    return code;
  }

  // Declared first and therefore destroyed last, after the state and the context that work on its
  // folders.
  test_support::TempDir dir_;
  std::shared_ptr<server::AppState> state_;
  main_test::RecordingHost host_;
  // The context takes over the receiving half below; the sending half stays here so that a test
  // can stage a release.
  std::pair<update::UpdateSender, update::UpdateReceiver> channel_ =
      update::make_update_channel();
  // Must stay below host_, state_ and channel_, because members are initialised in the order of
  // their declaration and this one uses all three.
  main::UiContext context_{host_, state_, std::move(channel_.second),
                           [this](update::StagedRelease) -> Status {
                             // Instead of starting a helper, the callback adds a line to the
                             // desktop's calls, which shows its place among them.
                             host_.calls.push_back("helper");
                             return {};
                           }};
};

// "maximize" is a toggle: the second one finds the window maximized and restores it, which gives
// the calls maximize, restore.
TEST_F(UiEventsTest, WindowCommandsActOnTheWindow) {
  struct Case {
    std::vector<std::string> commands;
    std::vector<std::string> calls;
    bool maximized;
  };
  const std::vector<Case> cases = {
      {{"drag"}, {"move"}, false},
      {{"minimize"}, {"minimize"}, false},
      {{"maximize"}, {"maximize"}, true},
      {{"maximize", "maximize"}, {"maximize", "restore"}, false},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    // The flag outlives a case; left at true, it would turn the next "maximize" into a restore.
    host_.maximized = false;
    EXPECT_EQ(run(c.commands), std::nullopt);
    EXPECT_EQ(host_.calls, c.calls) << testing::PrintToString(c.commands);
    EXPECT_EQ(host_.maximized, c.maximized) << testing::PrintToString(c.commands);
  }
}

// Commands match as whole, case-sensitive text, so a stray space, a newline or an unexpected
// suffix makes them unknown. "map-folder" and "world-folder" count as unknown too when no colon
// follows.
TEST_F(UiEventsTest, UnknownCommandsDoNothing) {
  for (const std::string command :
       {"", "Close", "close ", " close", "LOG", "log:x", "maximise", "map-folder", "world-folder",
        "maps-folder:x", "data-folder/", "site\n"}) {
    EXPECT_EQ(run({command}), std::nullopt) << command;
  }
  EXPECT_EQ(host_.calls, std::vector<std::string>{});
}

TEST_F(UiEventsTest, BothWaysOfClosingHideTheWindowAndEndWithZero) {
  EXPECT_EQ(run({"close"}), 0);
  EXPECT_EQ(host_.calls, std::vector<std::string>{"hide"});

  host_.calls.clear();
  // With a release waiting in the channel, closing also calls the helper, and only after the
  // window is hidden. The first close above found the channel empty and made no such call.
  channel_.first.send(update::StagedRelease(dir_ / "torvish-release-x", false));
  EXPECT_EQ(main::handle_ui_event(CloseRequested{}, context_), 0);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"hide", "helper"}));
}

// Goes through three states of the log path: missing, a folder, and a regular file. Only the last
// one is opened.
TEST_F(UiEventsTest, TheGameLogOpensOnlyWhenItIsAFile) {
  EXPECT_EQ(run({"log"}), std::nullopt);
  fs::create_directories(data() / "minecraft.log");
  run({"log"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{});

  fs::remove(data() / "minecraft.log");
  write_file(data() / "minecraft.log", "[game output]");
  run({"log"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open " + (data() / "minecraft.log").string()});
}

// With no build to show, both commands open the managed folder. "folder" leaves it uncreated,
// while "data-folder" creates it first.
TEST_F(UiEventsTest, FoldersOpenTheBaseFolderWhenThereIsNoBuild) {
  run({"folder"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open " + managed().string()});
  EXPECT_FALSE(fs::exists(managed())) << "folder creates nothing";

  host_.calls.clear();
  run({"data-folder"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open " + managed().string()});
  EXPECT_TRUE(fs::is_directory(managed()));
}

TEST_F(UiEventsTest, ABaseFolderThatCannotBeMadeOpensNothing) {
  // A regular file at this path makes creating the folder fail, and nothing is opened in its
  // place.
  write_file(managed(), "a file where the folder belongs");
  run({"data-folder"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{});
}

TEST_F(UiEventsTest, FailedOpeningsEndSilently) {
  host_.openings_fail = true;
  // A failed opening does not stop the commands after it and gives no exit code; each one is tried
  // once.
  EXPECT_EQ(run({"data-folder", "folder", "site"}), std::nullopt);
  EXPECT_EQ(host_.calls,
            (std::vector<std::string>{"open " + managed().string(), "open " + managed().string(),
                                      "open " + state_->origin + "/register"}));
}

TEST_F(UiEventsTest, TheSiteWithoutASiteClientIsTheLocalRegistrationPage) {
  run({"site"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open " + state_->origin + "/register"});
}

// The path goes into the script as a double-quoted JSON string, so double quotes and backslashes
// are escaped while an apostrophe and Cyrillic letters stay as they are. A cancelled picker sends
// no script, and neither does a path that is not valid UTF-8.
TEST_F(UiEventsTest, APickedMapsFolderIsHandedToThePageAsAJsonString) {
  struct Case {
    std::optional<fs::path> picked;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {std::nullopt, {"pick"}},
      {fs::path("/home/игрок/Карты"),
       {"pick", "script window.corvantisPick('maps-folder', \"/home/игрок/Карты\")"}},
      {fs::path("/tmp/a'b\"c\\d"),
       {"pick", "script window.corvantisPick('maps-folder', \"/tmp/a'b\\\"c\\\\d\")"}},
      {fs::path("/tmp/\xff\xfe"), {"pick"}},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    host_.picked_folder = c.picked;
    EXPECT_EQ(run({"maps-folder"}), std::nullopt);
    EXPECT_EQ(host_.calls, c.calls);
  }
}

TEST_F(UiEventsTest, MapFolderOpensOnlyAReadyInstanceOfAValidMap) {
  const fs::path game = ready_instance("orchid", kDigest);
  fs::create_directories(instance("half", kDigest) / "game");  // no ready marker
  // Writing a file below catalog-ready turns the marker itself into a folder, which must not count
  // as ready.
  write_file(instance("marker-folder", kDigest) / "catalog-ready" / "x", "");
  fs::create_directories(instance("marker-folder", kDigest) / "game");
  // The argument is a map id, a colon and a digest. Capitals in either part, a digest of 63
  // characters or a way up in the id open nothing.
  const struct {
    std::string rest;
    bool opens;
  } cases[] = {
      {"orchid:" + kDigest, true},
      {"", false},
      {"orchid", false},
      {"orchid:" + kOtherDigest, false},
      {"orchid:" + std::string(64, 'A'), false},
      {"orchid:" + kDigest.substr(1), false},
      {"Orchid:" + kDigest, false},
      {"../orchid:" + kDigest, false},
      {"unknown:" + kDigest, false},
      {"half:" + kDigest, false},
      {"marker-folder:" + kDigest, false},
  };
  for (const auto& c : cases) {
    host_.calls.clear();
    run({"map-folder:" + c.rest});
    EXPECT_EQ(host_.calls,
              c.opens ? std::vector<std::string>{"open " + game.string()} : std::vector<std::string>{})
        << c.rest;
  }
}

TEST_F(UiEventsTest, WorldFolderOpensTheOnlyWorldElseTheSavesFolder) {
  const fs::path game = ready_instance("orchid", kDigest);
  run({"world-folder:orchid:" + kDigest});
  EXPECT_EQ(host_.calls, std::vector<std::string>{}) << "no saves folder";

  // A world is a folder in saves that holds level.dat; the text file and the empty folder beside
  // it do not count, so this is the only world and opens directly.
  write_file(game / "saves" / "Остров" / "level.dat", "world");
  write_file(game / "saves" / "notes.txt", "not a world");
  fs::create_directories(game / "saves" / "empty");
  host_.calls.clear();
  run({"world-folder:orchid:" + kDigest});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open " + (game / "saves" / "Остров").string()});

  write_file(game / "saves" / "Второй" / "level.dat", "world");
  host_.calls.clear();
  // With two worlds the saves folder opens instead. The other two commands lack a digest or the
  // whole argument and add no call.
  run({"world-folder:orchid:" + kDigest, "world-folder:orchid", "world-folder:"});
  EXPECT_EQ(host_.calls, std::vector<std::string>{"open " + (game / "saves").string()});
}

}  // namespace
