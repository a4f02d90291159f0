/*
 * Exercises OpenFolder on real temporary folders: listing, opening entries, going back up to the
 * parent and making new folders. A shared fixture puts one entry of each sort on disk, and
 * kEveryKind states how each must be reported, so listing and opening are held to the same table.
 * Failures are compared as full message text, which error_of builds from the path and the system's
 * wording.
 */
#include "platform/open_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using platform::OpenFolder;

// Gives text such as "<path>: No such file or directory", with the wording taken from the C++
// library so that the tests do not spell it out.
std::string error_of(const fs::path& path, std::errc code) {
  return path.string() + ": " + std::make_error_code(code).message();
}

// One entry of each kind, named as it is.
void fill_with_every_kind(const fs::path& dir) {
  test_support::write_file(dir / "file", "x");
  // The byte 0xFF cannot occur in UTF-8, so a conversion of names on the way through would show up
  // as a mismatch.
  test_support::write_file(dir / "bad\xFFname", "x");
  fs::create_directory(dir / "folder");
  fs::create_directory_symlink(dir / "folder", dir / "folder link");
  // The target is not created, so code that followed this link would fail instead of reporting a
  // link.
  fs::create_symlink(dir / "missing", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
}

// Must match fill_with_every_kind name for name, because the tests compare whole maps. Both
// symbolic links count as links, whatever they point to.
const std::map<std::string, EntryKind> kEveryKind = {
    {"bad\xFFname", EntryKind::regular_file}, {"dangling", EntryKind::link},
    {"file", EntryKind::regular_file},        {"folder", EntryKind::folder},
    {"folder link", EntryKind::link},         {"pipe", EntryKind::other}};

TEST(OpenFolder, EntriesComeAsRawNamesWithTheirOwnTypeLinksNotFollowed) {
  test_support::TempDir dir;
  fill_with_every_kind(dir.path());
  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  auto entries = folder->entries();
  ASSERT_TRUE(entries) << entries.error().whole();
  std::map<std::string, EntryKind> kinds;
  // The file system lists entries in no promised order; the map sorts them before the comparison.
  for (const auto& entry : *entries) kinds[entry.name] = entry.kind;
  EXPECT_EQ(kinds, kEveryKind);

  // The same through the listing that goes on past errors, and again: each
  // listing starts at the first entry.
  for (int round = 0; round < 2; ++round) {
    auto listed = folder->entries_past_errors();
    ASSERT_TRUE(listed);
    std::map<std::string, EntryKind> again;
    for (const auto& entry : *listed) {
      ASSERT_TRUE(entry) << entry.error().whole();
      again[entry->name] = entry->kind;
    }
    EXPECT_EQ(again, kEveryKind) << round;
  }
}

TEST(OpenFolder, WhatCannotBeOpenedAsAFolderIsAnErrorNamingThePath) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  const std::pair<fs::path, std::errc> cases[] = {
      {dir / "file", std::errc::not_a_directory},
      {dir / "missing", std::errc::no_such_file_or_directory},
  };
  for (const auto& [path, code] : cases) {
    auto folder = OpenFolder::open(path);
    ASSERT_FALSE(folder) << path;
    EXPECT_EQ(folder.error().whole(), error_of(path, code));
    EXPECT_TRUE(platform::readable_folder_entries(path).empty()) << path;
  }
}

TEST(OpenFolder, AnEntryOpensAsWhatItIsNowWithoutFollowingALink) {
  test_support::TempDir dir;
  fill_with_every_kind(dir.path());
  // Set explicitly because the mode of a new file depends on the umask; 0640 is read back below.
  fs::permissions(dir / "file", fs::perms(0640));
  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  for (const auto& [name, kind] : kEveryKind) {
    auto opened = folder->open_entry(name);  // the pipe must not hold the open
    ASSERT_TRUE(opened) << name << ": " << opened.error().whole();
    EXPECT_EQ(opened->kind(), kind) << name;
    EXPECT_EQ(opened->path(), dir / name);
    // A link is expected to carry no descriptor, while the file, the folder and the pipe must each
    // have one.
    EXPECT_EQ(opened->descriptor() >= 0, kind != EntryKind::link) << name;
  }
  EXPECT_EQ(folder->open_entry("file")->mode(), 0640u);
  auto missing = folder->open_entry("missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().whole(),
            error_of(dir / "missing", std::errc::no_such_file_or_directory));

  // A folder opened so is walked on from its descriptor, and back up.
  test_support::write_file(dir / "folder" / "inner", "x");
  auto opened = folder->open_entry("folder");
  ASSERT_TRUE(opened);
  const OpenFolder inside = std::move(*opened).into_folder();
  EXPECT_EQ(inside.path(), dir / "folder");
  EXPECT_EQ(platform::readable_folder_entries(inside.path()),
            (std::vector<platform::FolderEntry>{{"inner", EntryKind::regular_file}}));
  auto parent = inside.open_parent(dir.path());
  ASSERT_TRUE(parent);
  // Identity, not the path text, shows that going up led back to the first folder; the next check
  // shows that two folders do differ.
  EXPECT_EQ(*parent->identity(), *folder->identity());
  EXPECT_NE(*inside.identity(), *folder->identity());
}

TEST(OpenFolder, AMadeFolderHasExactlyTheAskedModeWhateverTheUmask) {
  test_support::TempDir dir;
  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  // Under umask 077 a plain mkdir asking for 0755 yields 0700, so the 0750 and 0755 rounds would
  // expose a mode left to the umask. The umask belongs to the whole process and is put back after
  // the loop.
  const mode_t umask_before = ::umask(077);
  for (const unsigned mode : {0700u, 0750u, 0755u}) {
    // The mode is written in decimal, so 0700 gives "made-448", the name that is asked for a
    // second time below.
    const std::string name = "made-" + std::to_string(mode);
    auto made = folder->make_folder(name, mode);
    ASSERT_TRUE(made) << made.error().whole();
    EXPECT_EQ(made->path(), dir / name);
    EXPECT_EQ(*made->mode(), mode);
    EXPECT_EQ(static_cast<unsigned>(fs::status(dir / name).permissions()), mode);
  }
  ::umask(umask_before);
  auto again = folder->make_folder("made-448", 0700);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().whole(), error_of(dir / "made-448", std::errc::file_exists));
}

}  // namespace
