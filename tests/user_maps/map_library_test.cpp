/*
 * Checks copying a player's world into the launcher's library by running `prepare_map_copy` on
 * real folders. A test builds a world under `saves`, prepares it and inspects the disk: a good
 * copy sits under the entry's id in `map-library`, and a refused one leaves no new name there. Two
 * further arguments reach into the middle of a copy: file operations that record or refuse the
 * move into place, and a callback that lets a test change the world after a folder was listed. The
 * last tests check the lock name and path rules alone.
 */
#include "user_maps/map_library.hpp"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/file_error.hpp"
#include "support/failing_file_operations.hpp"
#include "support/temp_dir.hpp"
#include "user_maps/map_listing.hpp"
#include "user_maps/world_copy.hpp"

namespace {

namespace fs = std::filesystem;
using user_maps::MapEntry;

// Every file below `folder` by its relative path, with its bytes; folders
// end in "/".
std::map<std::string, std::string> tree_of(const fs::path& folder) {
  // The map sorts by path, so two trees compare equal whatever order the file system lists them
  // in.
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string relative = fs::relative(item.path(), folder).string();
    if (item.is_directory()) {
      // An empty folder and an empty file both have no bytes; the slash keeps them apart.
      tree[relative + "/"] = "";
    } else {
      tree[relative] = test_support::read_file(item.path());
    }
  }
  return tree;
}

class MapLibrary : public ::testing::Test {
 protected:
  // A world of the map folder with a few files at two depths.
  MapEntry world(const std::string& name = "Island") {
    const fs::path folder = dir_ / "saves" / name;
    test_support::write_file(folder / "level.dat", "level of " + name);
    // 70000 bytes is more than 65536, so a copy that stopped after one 64 KiB block would be
    // noticed.
    test_support::write_file(folder / "region" / "r.0.0.mca", std::string(70000, 'r'));
    test_support::write_file(folder / "data" / "raids.dat", "raids");
    auto entry = user_maps::map_entry_from_folder(folder);
    // The result has two layers: reading the folder can fail, or it can succeed without finding a
    // map. ASSERT is not possible here because it returns without a value.
    EXPECT_TRUE(entry && *entry);
    return **entry;
  }

  Result<fs::path> prepare(const MapEntry& entry) {
    return user_maps::prepare_map_copy(root(), entry);
  }

  fs::path root() const { return dir_ / "root"; }
  fs::path library() const { return root() / "map-library"; }
  std::vector<std::string> library_names() const { return test_support::list_names(library()); }

  // Requires the exact error text and an empty library, so a half-made copy left under a temporary
  // name fails the test as well.
  void expect_refused(const MapEntry& entry, const std::string& whole) {
    auto prepared = prepare(entry);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().whole(), whole);
    EXPECT_TRUE(library_names().empty()) << ::testing::PrintToString(library_names());
  }

  test_support::TempDir dir_;
};

TEST_F(MapLibrary, TheFirstPlayCopiesAndLaterPlaysReuseTheCopyUnchanged) {
  const MapEntry entry = world();
  EXPECT_FALSE(user_maps::map_copy_present(root(), entry));
  // 0640 differs from the usual 0644 of a new file, so the check below shows that the mode was
  // copied.
  fs::permissions(entry.path / "data" / "raids.dat", fs::perms(0640));

  auto game = prepare(entry);
  ASSERT_TRUE(game) << game.error().whole();
  EXPECT_EQ(*game, root() / "map-library" / entry.id / "game");
  EXPECT_EQ(tree_of(*game / "saves" / "world"), tree_of(entry.path));
  EXPECT_EQ(fs::status(*game / "saves" / "world" / "data" / "raids.dat").permissions(),
            fs::perms(0640));
  EXPECT_EQ(fs::last_write_time(*game / "saves" / "world" / "level.dat"),
            fs::last_write_time(entry.path / "level.dat"));
  EXPECT_TRUE(user_maps::map_copy_present(root(), entry));
  EXPECT_EQ(library_names(), std::vector<std::string>{entry.id});

  // The source changes after the first copy. The second call must return the same path with the
  // old bytes, because an existing copy is reused and not refreshed from the world.
  test_support::write_file(entry.path / "level.dat", "changed by the player");
  auto again = prepare(entry);
  ASSERT_TRUE(again) << again.error().whole();
  EXPECT_EQ(*again, *game);
  EXPECT_EQ(test_support::read_file(*game / "saves" / "world" / "level.dat"), "level of Island");
}

// The copy's name must survive a power loss as its files do.
TEST_F(MapLibrary, TheCopyIsMovedIntoPlaceAndItsLibraryFolderFlushed) {
  const MapEntry entry = world();
  test_support::FailingFileOperations files;
  ASSERT_TRUE(user_maps::prepare_map_copy(root(), entry, files));
  const auto calls = files.calls();
  // The count is exact, so one more operation through this interface fails the test. The rename
  // has to be the second call and to end at the entry's final name.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].kind, test_support::FileCall::Kind::rename);
  EXPECT_EQ(calls[1].to, library() / entry.id);
  EXPECT_TRUE(files.renames_without_flush().empty());
}

TEST_F(MapLibrary, TheGamesLockIsLeftOutOnlyAtTheTopOfTheWorld) {
  const MapEntry entry = world();
  // These three spellings are separate files only on a case-sensitive file system. All of them
  // must be missing from the copy, while the same name one level down in `data` is kept as
  // ordinary content.
  test_support::write_file(entry.path / "session.lock", "lock");
  test_support::write_file(entry.path / "SESSION.LOCK", "lock");
  test_support::write_file(entry.path / "Session.Lock", "lock");
  test_support::write_file(entry.path / "data" / "session.lock", "kept");
  auto game = prepare(entry);
  ASSERT_TRUE(game) << game.error().whole();
  const fs::path copy = *game / "saves" / "world";
  EXPECT_EQ(test_support::list_names(copy),
            (std::vector<std::string>{"data", "level.dat", "region"}));
  EXPECT_EQ(test_support::read_file(copy / "data" / "session.lock"), "kept");
}

TEST_F(MapLibrary, WorldsThatCannotBeCopiedFaithfullyAreRefusedAndLeaveNothing) {
  struct Case {
    const char* what;
    void (*spoil)(const fs::path& world);
    std::string cause;
  };
  // Each row spoils a fresh world in one way. `con.dat` counts as reserved because Windows
  // reserves the device name with an extension too.
  const Case cases[] = {
      {"a link at depth",
       [](const fs::path& world) {
         fs::create_symlink(world / "level.dat", world / "region" / "link.mca");
       },
       "Ссылки в папке мира не поддерживаются."},
      {"a linked folder",
       [](const fs::path& world) { fs::create_directory_symlink(world / "region", world / "r"); },
       "Ссылки в папке мира не поддерживаются."},
      {"a name with U+0080",
       [](const fs::path& world) { test_support::write_file(world / "data" / "a\u0080b", "x"); },
       "Некорректное имя файла карты."},
      {"a name Windows reserves",
       [](const fs::path& world) { test_support::write_file(world / "data" / "con.dat", "x"); },
       "Некорректное имя файла карты."},
      {"a pipe",
       [](const fs::path& world) {
         ASSERT_EQ(::mkfifo((world / "data" / "pipe").c_str(), 0600), 0);
       },
       "Особые файлы в папке мира не поддерживаются."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The row's name is also the world's folder name, which the error message quotes.
    const MapEntry entry = world(c.what);
    c.spoil(entry.path);
    expect_refused(entry,
                   std::string("Не удалось скопировать карту «") + c.what + "».: " + c.cause);
  }
}

TEST_F(MapLibrary, FoldersKeepTheirModesOpenToTheirOwner) {
  const MapEntry entry = world();
  // `data` and `region` already exist and only change their mode; `shared` and `read-only` are
  // created empty. The copy has the owner's bits added: 0500 becomes 0700, while 0750 stays as it
  // is.
  const std::pair<const char*, unsigned> cases[] = {
      {"data", 0700}, {"region", 0750}, {"shared", 0775}, {"read-only", 0500}};
  for (const auto& [name, mode] : cases) {
    fs::create_directories(entry.path / name);
    fs::permissions(entry.path / name, fs::perms(mode));
  }
  // The top folder of the world has its mode carried over as well, not just the folders below it.
  fs::permissions(entry.path, fs::perms(0710));
  auto game = prepare(entry);
  ASSERT_TRUE(game) << game.error().whole();
  const fs::path copy = *game / "saves" / "world";
  EXPECT_EQ(fs::status(copy).permissions(), fs::perms(0710));
  for (const auto& [name, mode] : cases) {
    // The owner always keeps the right to fill, enter and delete the copy.
    EXPECT_EQ(fs::status(copy / name).permissions(), fs::perms(mode | 0700)) << name;
  }
}

// Events on an outside folder: whether anything opened or read it, or a
// file in it.
class OpenWatch {
 public:
  // Non-blocking mode lets `saw_anything` return at once when nothing happened. A watch on a
  // folder reports events for the folder and for the files directly in it, not for deeper levels.
  explicit OpenWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
  }
  ~OpenWatch() { ::close(fd_); }
  bool saw_anything() const {
    char events[4096];
    // With no event queued the read fails and returns -1, which counts as nothing seen. Reading
    // also removes events, so a second call would report only newer ones.
    return ::read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
};

// Another program changes the world while it is copied: after the copy has
// listed a folder and before it opens the entry.
TEST_F(MapLibrary, AnEntryChangedAfterItsFolderWasListedIsRefusedAndNothingOutsideIsRead) {
  struct Case {
    const char* what;
    const char* folder;  // whose listing the change follows, in the world
    void (*change)(const fs::path& world, const fs::path& outside);
    std::string cause;
  };
  // An empty `folder` means the listing of the world's top. `region` is found in that listing and
  // swapped before it is opened; `raids.dat` is swapped after `data` was listed. What the listing
  // said about an entry therefore no longer holds when the copy reaches it.
  const Case cases[] = {
      {"a sub-folder swapped for a link to an outside folder", "",
       [](const fs::path& world, const fs::path& outside) {
         fs::rename(world / "region", world / "region-moved");
         fs::create_directory_symlink(outside, world / "region");
       },
       "Ссылки в папке мира не поддерживаются."},
      {"a file swapped for a link to an outside file", "data",
       [](const fs::path& world, const fs::path& outside) {
         fs::remove(world / "data" / "raids.dat");
         fs::create_symlink(outside / "secret.dat", world / "data" / "raids.dat");
       },
       "Ссылки в папке мира не поддерживаются."},
      {"a file swapped for a pipe", "data",
       [](const fs::path& world, const fs::path&) {
         fs::remove(world / "data" / "raids.dat");
         // An ordinary blocking open for reading waits on a pipe without a writer, so a copy that
         // opened it that way would hang instead of refusing.
         ASSERT_EQ(::mkfifo((world / "data" / "raids.dat").c_str(), 0600), 0);
       },
       "Особые файлы в папке мира не поддерживаются."},
      {"a sub-folder swapped for a file", "",
       [](const fs::path& world, const fs::path&) {
         // A regular file in the place of a listed folder gets the same refusal as a special file.
         fs::remove_all(world / "region");
         test_support::write_file(world / "region", "x");
       },
       "Особые файлы в папке мира не поддерживаются."},
  };
  // The outside files are written before any watch exists, so the test's own opens are not counted
  // as the copy's.
  const fs::path outside = dir_ / "outside";
  test_support::write_file(outside / "secret.dat", "not the player's world");
  test_support::write_file(outside / "level.dat", "another world");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MapEntry entry = world(c.what);
    // Appending an empty name would give the path a trailing slash, which no longer compares equal
    // to the plain folder path. The top of the world therefore uses `entry.path` itself.
    const fs::path changed_after = *c.folder ? entry.path / c.folder : entry.path;
    const OpenWatch watch(outside);
    bool changed = false;
    auto prepared = user_maps::prepare_map_copy(root(), entry, platform::system_file_operations(),
                                                [&](const fs::path& folder) {
                                                  // The callback can come for several folders, but the
                                                  // change belongs to one listing and is made once.
                                                  if (changed || folder != changed_after) return;
                                                  changed = true;
                                                  c.change(entry.path, outside);
                                                });
    // Shows that the callback reached the intended folder. Without this, a refusal for some other
    // reason could pass for the one under test.
    ASSERT_TRUE(changed);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().whole(),
              std::string("Не удалось скопировать карту «") + c.what + "».: " + c.cause);
    EXPECT_TRUE(library_names().empty()) << ::testing::PrintToString(library_names());
    // Opening the link's target is already an event, even if no byte is read, so the link has to
    // be refused without following it.
    EXPECT_FALSE(watch.saw_anything());
  }
}

TEST_F(MapLibrary, AWorldThatHoldsTheLibraryIsRefused) {
  const MapEntry entry = world();
  // With the launcher's root inside the world, the library would lie in the folder being copied,
  // and the copy would be part of its own source.
  auto prepared = user_maps::prepare_map_copy(entry.path / "launcher", entry);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().whole(), "Выберите папку мира вне библиотеки лаунчера.");
  EXPECT_TRUE(test_support::list_names(entry.path / "launcher" / "map-library").empty());
}

// The opposite nesting is allowed: this world lies inside the library but does not contain it. It
// gets an id different from the first entry's, so the library ends up with two entries and the
// copy is not mistaken for its own source.
TEST_F(MapLibrary, ACopyInsideTheLibraryIsCopiedIntoAnEntryOfItsOwn) {
  const MapEntry entry = world();
  ASSERT_TRUE(prepare(entry));
  auto listed = user_maps::list_maps(root() / "map-library" / entry.id / "game" / "saves");
  ASSERT_TRUE(listed && listed->size() == 1);
  const MapEntry copy = listed->front();
  auto game = prepare(copy);
  ASSERT_TRUE(game) << game.error().whole();
  EXPECT_NE(copy.id, entry.id);
  EXPECT_EQ(library_names().size(), 2u);
}

TEST_F(MapLibrary, AnIncompleteEntryStaysRefusedOnEveryRetry) {
  const MapEntry entry = world();
  // An entry folder without a game in it stands for a damaged copy. It is neither repaired nor
  // deleted, and the second attempt shows that the first refusal changed nothing.
  fs::create_directories(library() / entry.id);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto prepared = prepare(entry);
    ASSERT_FALSE(prepared);
    EXPECT_EQ(prepared.error().whole(), "Копия мира в библиотеке повреждена.");
    EXPECT_EQ(library_names(), std::vector<std::string>{entry.id});
    EXPECT_TRUE(test_support::list_names(library() / entry.id).empty());
  }
}

TEST_F(MapLibrary, AWorldThatLostItsLevelDatLeavesNothingBehind) {
  const MapEntry entry = world();
  // The entry was made while `level.dat` still existed, so a valid `MapEntry` is no proof that the
  // file is there at copy time. The error stands alone, without the copy message that names the
  // map.
  fs::remove(entry.path / "level.dat");
  expect_refused(entry, "В карте отсутствует level.dat.");
}

// The system's operations, but a rename fails as a busy folder's would.
class RefusingRename final : public platform::FileOperations {
 public:
  // Only the rename fails. The other operations go to the real file system, so the folders are
  // truly created and the cleanup after the failure truly runs.
  Status rename(const fs::path& from, const fs::path&) const override {
    return std::unexpected(
        platform::file_error(from, std::make_error_code(std::errc::device_or_resource_busy)));
  }
  Status create_folders(const fs::path& folder) const override {
    return platform::system_file_operations().create_folders(folder);
  }
  Status remove_tree(const fs::path& path) const override {
    return platform::system_file_operations().remove_tree(path);
  }
  Status remove_file(const fs::path& path) const override {
    return platform::system_file_operations().remove_file(path);
  }
  Status flush_folder(const fs::path& folder) const override {
    return platform::system_file_operations().flush_folder(folder);
  }
};

TEST_F(MapLibrary, ACopyThatCannotBeMovedIntoPlaceLeavesNothing) {
  const MapEntry entry = world();
  auto prepared = user_maps::prepare_map_copy(root(), entry, RefusingRename());
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().whole(),
            std::make_error_code(std::errc::device_or_resource_busy).message());
  EXPECT_TRUE(library_names().empty());
  // The same entry succeeds with the normal operations, so the failed move left nothing that
  // blocks a retry.
  EXPECT_TRUE(prepare(entry));
}

TEST_F(MapLibrary, CopiesLeftByAnEarlierRunAreRemovedBeforeANewCopy) {
  const MapEntry entry = world();
  // The abandoned folder must go with everything nested in it, while the unrelated `kept.txt`
  // stays: cleaning up may not simply empty the library.
  test_support::write_file(library() / ".map-AbC123" / "game" / "saves" / "world" / "x", "half");
  test_support::write_file(library() / "kept.txt", "not ours to remove");
  ASSERT_TRUE(prepare(entry));
  EXPECT_EQ(library_names(), (std::vector<std::string>{entry.id, "kept.txt"}));
}

TEST_F(MapLibrary, PresenceLooksWithoutCreatingAnything) {
  const MapEntry entry = world();
  EXPECT_FALSE(user_maps::map_copy_present(root(), entry));
  // Asking about a copy must not create even the root folder.
  EXPECT_FALSE(fs::exists(root()));
  // A level.dat reached through a link counts.
  test_support::write_file(dir_ / "elsewhere" / "level.dat", "nbt");
  // The entry is built by hand with nothing but a linked `level.dat`, and that is enough to count
  // as present. This is looser than copying, which refuses links in the world.
  fs::create_directories(library() / entry.id / "game" / "saves" / "world");
  fs::create_symlink(dir_ / "elsewhere" / "level.dat",
                     library() / entry.id / "game" / "saves" / "world" / "level.dat");
  EXPECT_TRUE(user_maps::map_copy_present(root(), entry));
}

TEST(WorldCopy, ALockIsOnlyTheExactNameInAnyAsciiCase) {
  for (const char* name : {"session.lock", "SESSION.LOCK", "Session.lock"}) {
    EXPECT_TRUE(user_maps::is_session_lock(name)) << name;
  }
  // The last name has a dotless i, whose Unicode capital is a plain I. It would match if case were
  // folded beyond ASCII. The others differ by an extra character, a changed one or a leading
  // space.
  for (const char* name : {"session.lock2", "session_lock", " session.lock", "sessıon.lock"}) {
    EXPECT_FALSE(user_maps::is_session_lock(name)) << name;
  }
}

TEST(LibraryOverlap, WholeComponentsFromTheStart) {
  struct Case {
    const char* outer;
    const char* inner;
    bool within;
  };
  // The first path must be the start of the second, or equal to it, so swapping the arguments
  // changes the answer. `/data/map` is a textual prefix of `/data/map-library` but not a whole
  // component, and must not count.
  const Case cases[] = {
      {"/data/map-library", "/data/map-library", true},
      {"/data", "/data/map-library", true},
      {"/", "/data/map-library", true},
      {"/data/map-library/abc", "/data/map-library", false},
      {"/dat", "/data/map-library", false},
      {"/data/map", "/data/map-library", false},
      {"/other", "/data/map-library", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(user_maps::path_within(c.outer, c.inner), c.within) << c.outer << " " << c.inner;
  }
}

}  // namespace
