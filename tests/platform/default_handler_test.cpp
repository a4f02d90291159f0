/*
 * Opens folders and addresses through the desktop's handler lookup and checks what the handler was
 * given. The suite set-up builds a small desktop in a temporary folder and points the XDG
 * variables at it, which has to happen before the first open call. A test then opens something and
 * waits in recorded() for the file the handler leaves, because the handler runs as a process of
 * its own.
 */
#include "platform/default_handler.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A desktop whose only handler, for folders and web addresses, writes each
// argument it gets on a line of its own. GIO reads the desktop's folders once
// per process, so one desktop serves every case of the process.
class RecordingDesktop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test_support::TempDir();
    const test_support::TempDir& dir = *dir_;
    const fs::path script = dir / "record.sh";
    // The script writes to record.tmp and then renames it, so a record that exists is complete and
    // recorded() can't read half of one.
    test_support::write_file(script,
                             "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 (dir / "record.tmp").string() + "\"\nmv \"" +
                                 (dir / "record.tmp").string() + "\" \"" +
                                 (dir / "record").string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    // The %u in Exec stands for a single file or address, so one opening starts the script with
    // one argument.
    test_support::write_file(dir / "data" / "applications" / "recorder.desktop",
                             "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" +
                                 script.string() +
                                 " %u\nMimeType=inode/directory;x-scheme-handler/http;\n");
    test_support::write_file(dir / "config" / "mimeapps.list",
                             "[Default Applications]\ninode/directory=recorder.desktop\n"
                             "x-scheme-handler/http=recorder.desktop\n");
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // The system-wide folders point at a path that isn't there, which keeps the machine's own
    // handlers out of the lookup.
    setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
    // With a desktop name set, a mimeapps.list meant for that desktop could be consulted before
    // ours.
    unsetenv("XDG_CURRENT_DESKTOP");
  }
  static void TearDownTestSuite() { delete dir_; }

  // A record left by the previous test would end the wait at once with the wrong contents;
  // removing a missing file is no error.
  void SetUp() override { fs::remove(*dir_ / "record"); }

  // What the handler was given; empty when it never ran within a minute.
  static std::string recorded() {
    const fs::path record = *dir_ / "record";
    for (int i = 0; i < 600 && !fs::exists(record); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return fs::exists(record) ? test_support::read_file(record) : "";
  }

  static test_support::TempDir* dir_;
};

test_support::TempDir* RecordingDesktop::dir_ = nullptr;

TEST_F(RecordingDesktop, AFolderReachesTheHandlerAsOneArgumentWhateverItsName) {
  const fs::path folder = *dir_ / "two words; $(touch bad) 'q\" Ник";
  fs::create_directories(folder);
  auto opened = platform::open_path_with_default_handler(folder);
  ASSERT_TRUE(opened) << opened.error().whole();
  // The script prints one argument a line, so a name split at its spaces would show up as several
  // lines.
  EXPECT_EQ(recorded(), folder.string() + "\n");
  EXPECT_FALSE(fs::exists(*dir_ / "bad"));
}

TEST_F(RecordingDesktop, AWebAddressReachesTheHandlerUnchanged) {
  auto opened = platform::open_address_with_default_handler("http://127.0.0.1:38876/register");
  ASSERT_TRUE(opened) << opened.error().whole();
  EXPECT_EQ(recorded(), "http://127.0.0.1:38876/register\n");
}

TEST_F(RecordingDesktop, AnAddressWithoutAHandlerFails) {
  EXPECT_FALSE(platform::open_address_with_default_handler("gopher://example.org/"));
}

}  // namespace
