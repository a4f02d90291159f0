/*
 * Tests bootstrap::run_forge_installer alone, without any download: the fixture writes the jar
 * itself and passes the paths straight in. Each test picks how the fake installer behaves, runs it
 * as a real process and then reads the returned status, the log and the files under the Minecraft
 * folder. The log path stays the same throughout, so what a run does to older output can be seen
 * as well.
 */
#include "bootstrap/forge_installer_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_forge_installer.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using bootstrap_test::InstallerMode;

// A Minecraft folder with launcher_profiles.json, an installer jar in
// installers/ and a "java" that runs the machine's Java.
class ForgeInstallerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::write_file(minecraft() / "launcher_profiles.json", R"({"profiles": {}})");
    test_support::write_file(dir / "java", "#!/bin/sh\nexec java \"$@\"\n");
    fs::permissions(dir / "java", fs::perms::owner_all);
  }

  fs::path minecraft() const { return dir / "minecraft"; }
  fs::path jar() const { return minecraft() / "installers" / "forge-installer.jar"; }
  fs::path log() const { return minecraft() / "installers" / "forge.log"; }

  // Only the hanging installer meets its deadline; the others have time to spare
  // however slowly Java starts.
  Status run(InstallerMode mode, fs::path java = {}) {
    const auto deadline =
        mode == InstallerMode::hang ? std::chrono::seconds(1) : std::chrono::seconds(120);
    // The jar is written anew for the wanted mode on each call. An empty java path stands for the
    // fixture's script; a test passes another path to make the start fail.
    test_support::write_file(jar(),
                             bootstrap_test::fake_forge_installer_jar(mode, "1.20.1", "47.2.0"));
    return bootstrap::run_forge_installer(
        {.java = java.empty() ? dir / "java" : java,
         .installer_jar = jar(),
         .minecraft = minecraft(),
         .log = log()},
        {.deadline = deadline, .poll_interval = std::chrono::milliseconds(20)});
  }

  test_support::TempDir dir;
};

TEST_F(ForgeInstallerRun, InstallsInClientModeFromTheInstallersFolder) {
  // The whole log is compared below, so this line would show up if the run appended to the file
  // instead of starting it afresh.
  test_support::write_file(log(), "output of an earlier run\n");
  auto ran = run(InstallerMode::install);
  ASSERT_TRUE(ran) << ran.error().whole();
  EXPECT_TRUE(fs::is_regular_file(minecraft() / "versions" / "1.20.1-forge-47.2.0" /
                                  "1.20.1-forge-47.2.0.json"));
  EXPECT_TRUE(fs::is_regular_file(minecraft() / "libraries" /
                                  bootstrap_test::forge_library_path("1.20.1", "47.2.0")));
  // Both streams of this run alone, in the order written.
  EXPECT_EQ(test_support::read_file(log()),
            "cwd=" + (minecraft() / "installers").string() +
                "\nheadless=true\narg=--installClient\narg=" + minecraft().string() +
                "\ninstaller standard error\n");
}

TEST_F(ForgeInstallerRun, AFailedInstallerLeavesItsOutputInTheLog) {
  auto ran = run(InstallerMode::fail);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().whole(),
            "Установщик Forge завершился с ошибкой. Журнал в папке minecraft/installers.");
  EXPECT_NE(test_support::read_file(log()).find("installer standard error"), std::string::npos);
}

TEST_F(ForgeInstallerRun, AnInstallerPastItsDeadlineIsEnded) {
  auto ran = run(InstallerMode::hang);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().whole(), "Установка Forge не завершилась вовремя.");
  // An installer that got as far as telling its id is gone, not left running.
  const fs::path pid_file = minecraft() / "installers" / "installer.pid";
  // Java may need longer than the one-second deadline to write its id. The file is then absent and
  // there is no process to look up.
  if (fs::exists(pid_file)) {
    // Linux keeps this entry until an ended process has been waited for, so the run must both end
    // the installer and collect it before it returns.
    EXPECT_FALSE(fs::exists("/proc/" + test_support::read_file(pid_file)));
  }
}

TEST_F(ForgeInstallerRun, AJavaThatCannotStartIsTold) {
  auto ran = run(InstallerMode::install, dir / "no-such-java");
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().outermost(), "Не удалось запустить установщик Forge.");
  // Two links: the message above and the cause beneath it.
  EXPECT_EQ(ran.error().chain().size(), 2u);
}

}  // namespace
