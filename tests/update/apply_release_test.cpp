/*
 * Tests the step that swaps an installed launcher for a staged release, run with real processes
 * and files. The helper finds its staging folder from its own path, checks the files in it against
 * the signed manifest, writes `ready`, waits for the running launcher to end, and then replaces
 * and starts it. The fixture installs a launcher and stages a release; apply() runs the helper in
 * a second thread while the test thread ends the launcher. The tests then read the outcome from
 * the returned status, the launcher's bytes and mode, and the `.args` file that a started launcher
 * leaves beside itself.
 */
#include "update/apply_release.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "platform/system.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Masks off the file type bits but keeps set-uid, set-gid and sticky, so a comparison with 0755
// also shows that none of these is set.
unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Waits up to a minute for a file that another process writes.
bool appears(const fs::path& path) {
  for (int i = 0; i < 3000 && !fs::exists(path); ++i) std::this_thread::sleep_for(20ms);
  return fs::exists(path);
}

// An installed launcher (the recording stand-in) that runs, a private
// temporary folder, and a staging folder in it holding a signed release,
// its manifest and the helper, a byte copy of the installed launcher.
class ApplyRelease : public testing::Test {
 protected:
  ApplyRelease() {
    fs::create_directories(install_.path());
    fs::copy_file(TORVISH_RECORDING_LAUNCHER, target());
    fs::permissions(target(), fs::perms(0755));
    // stage() copies the installed launcher as the helper, so the launcher must be in place before
    // this call.
    stage(release_);
  }

  fs::path target() const { return install_ / "torvish-launcher"; }
  fs::path recorded() const { return install_ / "torvish-launcher.args"; }
  fs::path folder() const { return temp_ / "torvish-release-Apply1"; }
  fs::path helper() const { return folder() / "apply.exe"; }

  // Can be called again on a filled folder to replace its files. The manifest is signed for
  // whatever `release` holds, so even unusable bytes pass the signature and digest checks. The
  // default version is newer than the running one, while 0.2.17 is refused as not newer.
  void stage(const std::string& release, std::string_view version = "0.2.18") {
    fs::create_directories(folder());
    test_support::write_file(folder() / "launcher.exe", release);
    test_support::write_file(folder() / "latest.json",
                             test_support::signed_manifest(key_, version, release));
    fs::copy_file(target(), helper(), fs::copy_options::overwrite_existing);
  }

  // own_executable is the helper and not the installed launcher: the staging folder is the one
  // that holds it, and the running launcher is compared with it.
  update::UpdateConfig config() const {
    update::UpdateConfig config;
    config.public_key = key_.stored_public_key();
    config.own_executable = helper();
    config.temp_folder = temp_.path();
    config.launcher_exit_wait = 60s;
    return config;
  }

  platform::ChildProcess start_launcher(const fs::path& program) {
    return platform::ChildProcess::start({.program = program, .arguments = {"--wait"}}).value();
  }

  // Runs the helper for the running launcher; once `ready` appears, `on_ready`
  // runs and the launcher is ended, as the real one exits on the confirmation.
  Status apply(
      bool open, const std::function<void()>& on_ready = [] {},
      const update::UpdateConfig& settings = {}) {
    platform::ChildProcess launcher = start_launcher(target());
    // An empty own_executable means that no settings were passed; a default argument cannot call
    // the member function config() itself.
    const update::UpdateConfig used = settings.own_executable.empty() ? config() : settings;
    // The helper blocks until the launcher ends, and it is this thread that ends it, so the two
    // must run at the same time.
    auto helper_run = std::async(std::launch::async, [&] {
      return update::apply_launcher_release(static_cast<std::uint32_t>(launcher.id()), open, used);
    });
    // Two things end this loop: the confirmation, or the helper returning without one. Waiting for
    // `ready` alone would hang whenever the helper refuses the release.
    while (helper_run.wait_for(10ms) != std::future_status::ready) {
      if (fs::exists(folder() / "ready")) {
        on_ready();
        break;
      }
    }
    (void)launcher.kill();
    (void)launcher.wait();
    // Comes after the launcher is killed and waited for. Asked earlier, it would block on a
    // launcher that nobody ends; without the wait, the dead child would linger as a zombie
    // process.
    return helper_run.get();
  }

  // These are initialised before the constructor's body runs, so the stage() call there can
  // already use the folders, the key and the release.
  test_support::TempDir temp_;
  test_support::TempDir install_;
  test_support::ReleaseKey key_ = test_support::ReleaseKey::generate();
  const std::string release_ = test_support::recording_release_script(4096);
  const std::string old_launcher_ = test_support::read_file(TORVISH_RECORDING_LAUNCHER);
};

// Goes through the whole update twice, without and with `open`, and checks both the replaced file
// and the arguments given to the new launcher.
TEST_F(ApplyRelease, ReplacesTheLauncherKeepingItsModeAndStartsTheNewOneToCleanUp) {
  for (const bool open : {false, true}) {
    if (!fs::exists(folder())) stage(release_);
    // The round before has put the release here. The old launcher must be back, because the helper
    // refuses a running program whose file differs from its own.
    fs::copy_file(TORVISH_RECORDING_LAUNCHER, target(), fs::copy_options::overwrite_existing);
    // A record left from the round before would satisfy appears() at once.
    fs::remove(recorded());
    const auto applied = apply(open);
    ASSERT_TRUE(applied) << applied.error().whole();
    EXPECT_EQ(test_support::read_file(target()), release_);
    EXPECT_EQ(mode_of(target()), 0755u);
    ASSERT_TRUE(appears(recorded()));
    // One argument a line: the clean-up option, the staging folder in canonical form and, only
    // when `open` is false, "--no-open".
    const std::string expected = "--finish-launcher-release\n" + fs::canonical(folder()).native() +
                                 (open ? "\n" : "\n--no-open\n");
    // The file exists from the moment it is opened, before its lines are written, so it is read
    // again for up to 100 × 20 ms = 2 s until it is complete.
    for (int i = 0; i < 100 && test_support::read_file(recorded()) != expected; ++i) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(test_support::read_file(recorded()), expected) << "open=" << open;
    // Nothing but the launcher and what it wrote is left beside it.
    EXPECT_EQ(test_support::list_names(install_.path()),
              (std::vector<std::string>{"torvish-launcher", "torvish-launcher.args"}));
  }
}

// A refusal at this stage must leave no trace: no `ready`, so the launcher is not told to exit,
// the old file unchanged and nothing started.
TEST_F(ApplyRelease, RefusesBeforeConfirmingWhenTheStagedReleaseIsNotTheSignedOne) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"manifest signature changed",
       [&] {
         std::string manifest = test_support::read_file(folder() / "latest.json");
         // The last quote closes the signature, so the character before it is its last digit.
         // Swapping it for 0, or 0 for 1, gives a different value that is still valid hex.
         const std::size_t digit = manifest.rfind('"') - 1;
         manifest[digit] = manifest[digit] == '0' ? '1' : '0';
         test_support::write_file(folder() / "latest.json", manifest);
       },
       "signature error: Verification equation was not satisfied"},
      {"release file changed",
       [&] {
         // The length stays the same, so the size check passes and only the digest can tell the
         // difference.
         test_support::write_file(folder() / "launcher.exe", std::string(release_.size(), 'x'));
       },
       "update checksum mismatch"},
      {"release file longer",
       [&] { test_support::write_file(folder() / "launcher.exe", release_ + "x"); },
       "unexpected update size"},
      {"release not newer", [&] { stage(release_, "0.2.17"); }, "release is not newer"},
      {"manifest missing", [&] { fs::remove(folder() / "latest.json"); },
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    // Each case starts from a complete staging folder, and the folder is removed at the end so
    // that no change reaches the next case.
    stage(release_);
    c.change();
    const auto applied = apply(false);
    ASSERT_FALSE(applied) << c.name;
    EXPECT_EQ(applied.error().whole(), c.error) << c.name;
    EXPECT_FALSE(fs::exists(folder() / "ready")) << c.name;
    EXPECT_EQ(test_support::read_file(target()), old_launcher_) << c.name;
    EXPECT_FALSE(fs::exists(recorded())) << c.name;
    fs::remove_all(folder());
  }
}

TEST_F(ApplyRelease, AFolderOutsideTheTemporaryFolderOrWronglyNamedIsRefusedBeforeAnyFileIsRead) {
  // In turn: the right name but one level too deep, a misspelt prefix directly in the temporary
  // folder, and the right prefix outside it.
  const fs::path elsewhere[] = {temp_ / "nested" / "torvish-release-Apply1",
                                temp_ / "torvish-relaese-Apply1", install_ / "torvish-release-x"};
  for (const auto& folder : elsewhere) {
    // Nothing in these folders but the helper: reading any file would fail otherwise.
    fs::create_directories(folder);
    fs::copy_file(target(), folder / "apply.exe");
    update::UpdateConfig settings = config();
    settings.own_executable = folder / "apply.exe";
    // The process id is the test's own, whose program is not the helper. Getting the folder error,
    // and not the one about a differing launcher, shows that the folder is judged first.
    const auto applied =
        update::apply_launcher_release(platform::current_process_id(), false, settings);
    ASSERT_FALSE(applied) << folder;
    EXPECT_EQ(applied.error().whole(), "invalid launcher update directory") << folder;
  }
}

TEST_F(ApplyRelease, AProcessOtherThanTheLauncherItWasCopiedFromIsNotTouched) {
  // Another program is running: its file differs from the helper.
  platform::ChildProcess other =
      platform::ChildProcess::start({.program = "/bin/sleep", .arguments = {"60"}}).value();
  auto applied =
      update::apply_launcher_release(static_cast<std::uint32_t>(other.id()), false, config());
  (void)other.kill();
  (void)other.wait();
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().whole(), "update target differs from running launcher");
  EXPECT_FALSE(fs::exists(folder() / "ready"));

  // A process that has ended and been waited for no longer exists.
  applied = update::apply_launcher_release(static_cast<std::uint32_t>(other.id()), false, config());
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().whole(), "could not open the running launcher");
  EXPECT_FALSE(fs::exists(folder() / "ready"));
}

TEST_F(ApplyRelease, ALauncherThatStaysOpenKeepsItsFile) {
  update::UpdateConfig settings = config();
  // Much shorter than the minute for which the launcher stays alive, so the wait is sure to run
  // out first.
  settings.launcher_exit_wait = 200ms;
  platform::ChildProcess launcher = start_launcher(target());
  const auto applied =
      update::apply_launcher_release(static_cast<std::uint32_t>(launcher.id()), false, settings);
  (void)launcher.kill();
  (void)launcher.wait();
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().whole(), "launcher is still open");
  // The confirmation is written before the wait begins, so it is there although nothing was
  // replaced.
  EXPECT_TRUE(fs::exists(folder() / "ready"));
  EXPECT_EQ(test_support::read_file(target()), old_launcher_);
}

TEST_F(ApplyRelease, AFailedReplacementLeavesTheOldLauncherAndStartsIt) {
  // After the confirmation the release file changes: its copy fails the check.
  const auto applied = apply(false, [&] {
    test_support::write_file(folder() / "launcher.exe", std::string(release_.size(), 'x'));
  });
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().whole(), "update checksum mismatch");
  EXPECT_EQ(test_support::read_file(target()), old_launcher_);
  EXPECT_EQ(mode_of(target()), 0755u);
  // The record shows that the old launcher was started again, so the user is not left without one.
  ASSERT_TRUE(appears(recorded()));
  EXPECT_EQ(test_support::list_names(install_.path()),
            (std::vector<std::string>{"torvish-launcher", "torvish-launcher.args"}));
}

TEST_F(ApplyRelease, ANewReleaseThatCannotStartIsRolledBackAndTheOldOneStarted) {
  // Neither a script nor a program the system can run.
  stage(std::string(4096, '\x01'));
  // The release is correctly signed and passes the checks, so the failure comes only when the
  // system is asked to run it, after the file has been replaced.
  const auto applied = apply(false);
  ASSERT_FALSE(applied);
  // The error reported is the one from starting the new release, though the rollback after it
  // succeeded.
  EXPECT_EQ(applied.error().whole(), "Exec format error");
  EXPECT_EQ(test_support::read_file(target()), old_launcher_);
  EXPECT_EQ(mode_of(target()), 0755u);
  ASSERT_TRUE(appears(recorded()));
}

}  // namespace
