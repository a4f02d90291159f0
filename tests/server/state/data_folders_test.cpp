/*
 * Checks how the launcher's data folder is chosen and created, how the managed folder gets its
 * name, and when an older instances root belongs to it. The choice tests pass a fixed environment
 * and a platform record, so Windows rules run on any host and most paths need not exist. The
 * creation and rename tests work on real folders and build on the state their earlier steps left,
 * so the order of those steps matters.
 */
#include "server/state/data_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fixed_environment.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::FixedEnvironment;
using test_support::TempDir;

// A root counts only when it is an absolute path: the relative XDG_DATA_HOME and the empty
// LOCALAPPDATA are passed over for HOME. With HOME "h" the choice falls to TMPDIR "/t", and with
// TMPDIR "t" to /tmp.
TEST(DataFolder, FirstUsableRootWinsAndTheTemporaryFolderIsTheLastResort) {
  struct Case {
    FixedEnvironment environment;
    const char* folder;
    // True when the choice fell to the temporary folder, which other users share; create_data_dir
    // is stricter then.
    bool private_in_temp;
  };
  const Case cases[] = {
      {{{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}},
       "/l/CorvantisLauncher",
       false},
      {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/CorvantisLauncher", false},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/CorvantisLauncher", false},
      {{{"LOCALAPPDATA", ""}, {"HOME", "/h"}}, "/h/.local/share/CorvantisLauncher", false},
      {{{"HOME", "h"}, {"TMPDIR", "/t"}}, "/t/CorvantisLauncher", true},
      {{{"TMPDIR", "t"}}, "/tmp/CorvantisLauncher", true},
      {{}, "/tmp/CorvantisLauncher", true},
  };
  for (const auto& c : cases) {
    const auto chosen = server::default_data_dir(c.environment, platform::linux_x64());
    EXPECT_EQ(chosen.path, fs::path(c.folder));
    EXPECT_EQ(chosen.private_in_temp, c.private_in_temp) << c.folder;
  }
  // The documented rule: LOCALAPPDATA, else the temporary folder.
  const FixedEnvironment windows{{"HOME", "/h"}, {"TMPDIR", "/t"}};
  EXPECT_EQ(server::default_data_dir(windows, platform::windows_x64()).path,
            fs::path("/t/CorvantisLauncher"));
}

TEST(DataFolder, CreatedWithParentsForTheUserAloneAndPrivateInTheTemporaryFolder) {
  TempDir dir;
  // None of the three levels exists yet. Each one made on the way must be closed to others, not
  // just the last.
  ASSERT_TRUE(server::create_data_dir({dir / "a" / "b" / "CorvantisLauncher", false}));
  for (const auto& folder : {dir / "a", dir / "a" / "b", dir / "a" / "b" / "CorvantisLauncher"}) {
    // The mask keeps the nine read, write and execute bits and leaves out the set-id and sticky
    // bits, which do not matter here.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
  }
  // The data folder of an earlier version, open to every user, is narrowed.
  fs::create_directory(dir / "open");
  // Set explicitly, because the mode given at creation is cut down by the umask.
  fs::permissions(dir / "open", fs::perms::all);
  ASSERT_TRUE(server::create_data_dir({dir / "open", false}));
  EXPECT_EQ(fs::status(dir / "open").permissions() & fs::perms::all, fs::perms::owner_all);

  const auto shared = dir / "tmp" / "CorvantisLauncher";
  ASSERT_TRUE(server::create_data_dir({shared, true}));
  EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all, fs::perms::owner_all);

  // One left wide open by an earlier run of ours is narrowed.
  fs::permissions(shared, fs::perms::all);
  // An existing folder is accepted in the temporary folder too, provided it is a real one of the
  // same user.
  ASSERT_TRUE(server::create_data_dir({shared, true}));
  EXPECT_EQ(fs::status(shared).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(DataFolder, InTheTemporaryFolderALinkOrAnotherUsersFolderIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "elsewhere");
  // The link and its target belong to the user running the test, so being a link is the only
  // reason to refuse. Followed, it could put the data anywhere.
  fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
  EXPECT_FALSE(server::create_data_dir({dir / "linked", true}));

  // Skipping ends the test here, but the link check above has already run and still counts.
  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  fs::create_directory(dir / "foreign");
  // Any user id other than the caller's will do; it needs no account.
  ASSERT_EQ(::chown((dir / "foreign").c_str(), 12345, 12345), 0);
  // Root is not held back by permission bits, so this refusal comes from comparing the owner.
  auto refused = server::create_data_dir({dir / "foreign", true});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().outermost(),
            "Не удалось открыть папку данных " + (dir / "foreign").string());
  // The same folder outside the temporary folder is the user's own choice.
  EXPECT_TRUE(server::create_data_dir({dir / "foreign", false}));
}

// The four stages share one home folder, and each clears or reuses what the one before left. The
// rename takes place only when the new name is free and the older name is a real folder.
TEST(ManagedFolder, OlderFolderIsRenamedOnceAndOnlyWhenItIsARealFolder) {
  TempDir home;
  const FixedEnvironment environment{{"HOME", home.path().string()}};
  const auto managed = home / "TorvishLauncher";
  const auto older = home / "Torvish Launcher";

  // Nothing at all: the new name, nothing created.
  EXPECT_EQ(server::managed_install_dir(environment, platform::linux_x64()), managed);
  // Choosing the name does not create the folder.
  EXPECT_FALSE(fs::exists(managed));

  // A link at the older name is left alone.
  fs::create_directory(home / "target");
  fs::create_directory_symlink(home / "target", older);
  EXPECT_EQ(server::managed_install_dir(environment, platform::linux_x64()), managed);
  // If the link had been renamed, the new name would exist now.
  EXPECT_FALSE(fs::exists(managed));
  // Removes the link and keeps its target, freeing the older name for a real folder.
  fs::remove(older);

  // A real folder moves with its contents.
  test_support::write_file(older / "minecraft" / "x", "kept");
  EXPECT_EQ(server::managed_install_dir(environment, platform::linux_x64()), managed);
  EXPECT_EQ(test_support::read_file(managed / "minecraft" / "x"), "kept");
  EXPECT_FALSE(fs::exists(older));

  // Once the new name exists, whatever it is, an older folder stays put.
  fs::create_directory(older);
  // Both names exist now. A rename could only merge or overwrite, so the older folder stays.
  EXPECT_EQ(server::managed_install_dir(environment, platform::linux_x64()), managed);
  EXPECT_TRUE(fs::is_directory(older));
}

TEST(ManagedFolder, AnythingAtTheNewNameCountsEvenADanglingLink) {
  TempDir home;
  const FixedEnvironment environment{{"HOME", home.path().string()}};
  // fs::exists follows links and reports false for this one, so the check has to look at the link
  // itself to see the name as taken.
  fs::create_symlink(home / "nowhere", home / "TorvishLauncher");
  fs::create_directory(home / "Torvish Launcher");
  EXPECT_EQ(server::managed_install_dir(environment, platform::linux_x64()),
            home / "TorvishLauncher");
  EXPECT_TRUE(fs::is_directory(home / "Torvish Launcher"));
}

// The base must be the platform's own managed folder. A trailing separator, the other slash and
// the case of the drive letter make no difference, but the case of the folder name does. Another
// drive, another parent or a folder below it has no older root.
TEST(OlderInstancesRoot, OnlyTheExactManagedFolderHasOne) {
  struct Case {
    const char* base;
    const char* root;  // empty: none
  };
  const FixedEnvironment environment{{"HOME", "/h"}};
  // On a POSIX host std::filesystem takes a backslash for an ordinary character, so these paths
  // have to be compared by the platform's rules, and the results are checked as text.
  const Case windows[] = {
      {"C:\\TorvishLauncher", "C:\\Torvish Launcher\\instances"},
      {"C:\\TorvishLauncher\\", "C:\\Torvish Launcher\\instances"},
      {"c:\\TorvishLauncher", "C:\\Torvish Launcher\\instances"},
      {"C:/TorvishLauncher", "C:\\Torvish Launcher\\instances"},
      {"C:\\torvishlauncher", ""},
      {"D:\\TorvishLauncher", ""},
      {"C:\\TorvishLauncher\\maps", ""},
      {"C:\\Users\\u\\AppData\\Local\\CorvantisLauncher", ""},
  };
  // The environment is passed here too, although these expected roots do not depend on HOME.
  for (const auto& c : windows) {
    const auto root = server::older_instances_root(c.base, environment, platform::windows_x64());
    EXPECT_EQ(root ? root->string() : "", c.root) << c.base;
  }
  const Case linux[] = {
      {"/h/TorvishLauncher", "/h/Torvish Launcher/instances"},
      {"/h/TorvishLauncher/", "/h/Torvish Launcher/instances"},
      {"/h/.local/share/CorvantisLauncher", ""},
      {"/other/TorvishLauncher", ""},
  };
  for (const auto& c : linux) {
    const auto root = server::older_instances_root(c.base, environment, platform::linux_x64());
    EXPECT_EQ(root ? root->string() : "", c.root) << c.base;
  }
  platform::Platform without_older = platform::linux_x64();
  // Changes a copy of the record. The base used next has an older root in the table above, so the
  // missing name alone explains the empty answer.
  without_older.older_managed_dir.clear();
  EXPECT_EQ(server::older_instances_root("/h/TorvishLauncher", environment, without_older), std::nullopt);
  EXPECT_EQ(server::older_instances_root("/h/TorvishLauncher", FixedEnvironment{}, platform::linux_x64()),
            std::nullopt)
      << "no home for the home-relative folders";
}

}  // namespace
