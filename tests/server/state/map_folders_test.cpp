// The folders of installed catalog maps that the page's map-folder: and
// world-folder: commands open. The text after the command comes from the
// page, so only a checked id and digest may become a path.

#include "server/state/instance_folders.hpp"
#include "server/state/map_folder_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/manual_clock.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// 64 lowercase hex digits, the form a digest must have to be used as a folder name.
const std::string kDigest(64, 'a');

// Builds the state directly, without starting a server, and sets only the folders that the path
// functions read.
class MapFolders : public ::testing::Test {
 protected:
  // No folder is created here, and older_instances_root stays unset until a test fills it.
  MapFolders() : state_(clock_) {
    state_.data_dir = dir_ / "data";
    state_.managed_dir = dir_ / "managed";
  }

  // Spells out the expected layout by hand, so the tests do not take it from the code they check.
  fs::path instance(const std::string& id = "orchid") const {
    return dir_ / "managed" / "maps" / id / "instances" / kDigest;
  }
  // A ready instance of "orchid" with its game folder.
  fs::path ready_game() const {
    // Creates the parent folders as well, so it works on an empty tree.
    write_file(instance() / "catalog-ready", "");
    fs::create_directories(instance() / "game");
    return instance() / "game";
  }

  test_support::TempDir dir_;
  // Has to be declared before state_: members are initialized in declaration order, and state_ is
  // constructed from it.
  test_support::ManualClock clock_;
  server::AppState state_;
};

// An id may have up to 32 characters, so 32 pass and 33 do not; capitals, dots, slashes and the
// Windows device name "con" are refused. The digest starting with "../../" has 6 + 58 = 64
// characters, so the length check alone would let it through.
TEST_F(MapFolders, OnlyACheckedIdAndDigestMakeAnInstancePath) {
  struct Case {
    std::string id;
    std::string digest;
    bool accepted;
  };
  const Case cases[] = {
      {"orchid", kDigest, true},
      {"garden-keeper-2", kDigest, true},
      {std::string(32, 'a'), kDigest, true},
      {std::string(33, 'a'), kDigest, false},
      {"", kDigest, false},
      {"Orchid", kDigest, false},
      {"..", kDigest, false},
      {"a/b", kDigest, false},
      {"a.b", kDigest, false},
      {"con", kDigest, false},
      {"orchid", std::string(63, 'a'), false},
      {"orchid", std::string(65, 'a'), false},
      {"orchid", std::string(64, 'A'), false},
      {"orchid", std::string(63, 'a') + "g", false},
      {"orchid", "../../" + std::string(58, 'a'), false},
  };
  for (const auto& c : cases) {
    const auto path = server::map_instance_dir(state_, c.id, c.digest);
    // Stops at a wrong answer, because the branches below read either the path or the error.
    ASSERT_EQ(path.has_value(), c.accepted) << c.id << " " << c.digest;
    if (c.accepted) {
      EXPECT_EQ(*path, dir_ / "managed" / "maps" / c.id / "instances" / c.digest);
    } else {
      // The message is the same whether the id or the digest is bad.
      EXPECT_EQ(path.error().whole(), "Некорректное описание карты.");
    }
  }
  // Without a managed folder the instances live in the data folder.
  state_.managed_dir.reset();
  EXPECT_EQ(server::map_instance_dir(state_, "orchid", kDigest),
            dir_ / "data" / "maps" / "orchid" / "instances" / kDigest);
}

TEST_F(MapFolders, TheGameFolderOnlyOfAReadyInstance) {
  // The form is id, colon, digest. It is reused throughout, so only the disk changes between the
  // calls.
  const std::string command = "orchid:" + kDigest;
  EXPECT_EQ(server::parse_map_folder_command(state_, command), std::nullopt) << "nothing there";
  fs::create_directories(instance() / "game");
  EXPECT_EQ(server::parse_map_folder_command(state_, command), std::nullopt) << "not ready";
  // The marker has to be a file; a folder of that name does not make the instance ready.
  fs::create_directory(instance() / "catalog-ready");
  EXPECT_EQ(server::parse_map_folder_command(state_, command), std::nullopt) << "marker a folder";
  // The path must be free before ready_game can write a file there.
  fs::remove(instance() / "catalog-ready");
  const fs::path game = ready_game();
  EXPECT_EQ(server::parse_map_folder_command(state_, command), game);

  // Run once the instance is ready, so each refusal comes from the text: empty, no digest, no
  // colon, an id with a path in it, and something after the digest.
  for (const std::string& refused : {std::string(), std::string("orchid"), "orchid" + kDigest,
                                     "../orchid:" + kDigest, "orchid:" + kDigest + ":x"}) {
    EXPECT_EQ(server::parse_map_folder_command(state_, refused), std::nullopt) << refused;
  }
}

// A world is a subfolder of "saves" holding a level.dat that is a file. Exactly one world is
// opened itself; with none or several the saves folder is returned, so the choice is left to the
// user.
TEST_F(MapFolders, TheOnlyWorldOrElseTheSavesFolder) {
  const std::string command = "orchid:" + kDigest;
  const fs::path saves = ready_game() / "saves";
  EXPECT_EQ(server::open_map_saves(state_, command), std::nullopt) << "no saves folder";

  write_file(saves, "x");
  EXPECT_EQ(server::open_map_saves(state_, command), std::nullopt) << "saves is a file";
  fs::remove(saves);
  // A link to a folder is a folder, as everywhere in the instance folders.
  write_file(dir_ / "elsewhere" / "Linked" / "level.dat", "x");
  // The answer below keeps the path through the link, saves / "Linked", and does not resolve it to
  // the target.
  fs::create_directory_symlink(dir_ / "elsewhere", saves);
  EXPECT_EQ(server::open_map_saves(state_, command), saves / "Linked") << "saves is a link";
  // Takes away the link only. The world in "elsewhere" remains but is no longer reachable through
  // saves.
  fs::remove(saves);

  fs::create_directory(saves);
  EXPECT_EQ(server::open_map_saves(state_, command), saves) << "no world";
  // create_directories makes level.dat itself a folder. It stays for the remaining steps, so it
  // must not be counted there either.
  fs::create_directories(saves / "not-a-world" / "level.dat");
  EXPECT_EQ(server::open_map_saves(state_, command), saves) << "level.dat is a folder";
  // One real world beside the false one is still the only world, so it is opened.
  write_file(saves / "Mir" / "level.dat", "x");
  EXPECT_EQ(server::open_map_saves(state_, command), saves / "Mir");
  write_file(saves / "Second" / "level.dat", "x");
  EXPECT_EQ(server::open_map_saves(state_, command), saves) << "two worlds";
}

TEST_F(MapFolders, AGameFolderThatIsALinkToAFolderStillOpens) {
  // Written before the link because it creates the instance folder. ready_game cannot be used, as
  // it would put a real folder at "game".
  write_file(instance() / "catalog-ready", "");
  fs::create_directories(dir_ / "real-game");
  fs::create_directory_symlink(dir_ / "real-game", instance() / "game");
  // A link is accepted here, while resolve_game_path in the state tests refuses one.
  EXPECT_EQ(server::parse_map_folder_command(state_, "orchid:" + kDigest), instance() / "game");
}

// The first root is "instances" under the base folder, and the second is whatever
// older_instances_root holds. Without a managed folder the first moves to the data folder.
TEST_F(MapFolders, TheOlderLayoutRootComesOnlyWithThePlatformsManagedFolder) {
  EXPECT_EQ(server::map_instance_roots(state_).first, dir_ / "managed" / "instances");
  EXPECT_EQ(server::map_instance_roots(state_).second, std::nullopt);
  state_.older_instances_root = dir_ / "older" / "instances";
  EXPECT_EQ(server::map_instance_roots(state_).second, dir_ / "older" / "instances");
  state_.managed_dir.reset();
  EXPECT_EQ(server::map_instance_roots(state_).first, dir_ / "data" / "instances");
}

}  // namespace
