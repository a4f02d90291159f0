/*
 * Copies real files in a temporary directory through platform::copy_regular_file and checks what
 * arrives or why the copy was refused. copy_by_walk does the opening and copying, and
 * expect_copied adds the comparison of bytes, permissions and modification time. Tests of refused
 * copies call copy_by_walk themselves, because they need its error text and must look at what was
 * left on disk.
 */
#include "platform/regular_file_copy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/open_folder.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Copies `from` to `to` as a walk does: the source opened from its folder,
// the target made in its folder.
Status copy_by_walk(const fs::path& from, const fs::path& to) {
  const platform::OpenFolder source_folder = TRY(platform::OpenFolder::open(from.parent_path()));
  const platform::OpenedEntry source = TRY(source_folder.open_entry(from.filename()));
  const platform::OpenFolder target_folder = TRY(platform::OpenFolder::open(to.parent_path()));
  return platform::copy_regular_file(source, target_folder, to.filename());
}

// A failed ASSERT returns from this helper only, so the comparisons are skipped but the calling
// test goes on.
void expect_copied(const fs::path& from, const fs::path& to) {
  auto copied = copy_by_walk(from, to);
  ASSERT_TRUE(copied) << copied.error().whole();
  EXPECT_EQ(test_support::read_file(to), test_support::read_file(from));
  EXPECT_EQ(fs::status(to).permissions(), fs::status(from).permissions());
  EXPECT_EQ(fs::last_write_time(to), fs::last_write_time(from));
}

TEST(RegularFileCopy, BytesModeAndTimeArriveAndATargetIsReplaced) {
  test_support::TempDir dir;
  for (const std::string& bytes :
       {std::string(), std::string("small"), std::string(3 << 20, 'x') + "tail"}) {
    SCOPED_TRACE(bytes.size());
    test_support::write_file(dir / "from", bytes);
    fs::permissions(dir / "from", fs::perms(0600));
    // The seconds count from the file clock's own epoch. What matters is that the time is fixed
    // and not the moment of copying, so a target that kept its own write time would differ.
    fs::last_write_time(dir / "from", fs::file_time_type(std::chrono::seconds(1700000000)));
    // The old target is 5 MiB, longer than the largest source of 3 MiB and 4 bytes, so leftover
    // bytes would show up in the comparison. It is rewritten for each size because the round
    // before replaced it.
    test_support::write_file(dir / "to", std::string(5 << 20, 'o'));
    expect_copied(dir / "from", dir / "to");
  }
}

TEST(RegularFileCopy, AnotherFileSystemIsCopiedByReadsAndWrites) {
  test_support::TempDir dir;
  const fs::path other = "/dev/shm";
  if (!fs::is_directory(other)) GTEST_SKIP() << "no second file system";
  test_support::write_file(dir / "from", std::string(2 << 20, 'z'));
  const fs::path to = other / ("torvish-copy-" + dir.path().filename().string());
  expect_copied(dir / "from", to);
  // The target lies outside the temporary directory and has to be removed by hand. This line runs
  // even after a failed copy, since expect_copied cannot end the test.
  fs::remove(to);
}

TEST(RegularFileCopy, OnlyARegularFileIsCopied) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "link");
  // The pipe has no writer, so a plain blocking open for reading would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const std::pair<const char*, std::errc> refused[] = {
      {"link", std::errc::not_supported},
      {"pipe", std::errc::not_supported},
      {"folder", std::errc::not_supported},
      {"missing", std::errc::no_such_file_or_directory},
  };
  for (const auto& [name, error] : refused) {
    auto copied = copy_by_walk(dir / name, dir / "to");
    ASSERT_FALSE(copied) << name;
    EXPECT_EQ(copied.error().whole(),
              (dir / name).string() + ": " + std::make_error_code(error).message());
    // A refusal must not leave an empty or partial target, which would also spoil the next round.
    EXPECT_FALSE(fs::exists(dir / "to")) << name;
  }
}

TEST(RegularFileCopy, ALinkInTheTargetsPlaceIsNotFollowed) {
  test_support::TempDir dir;
  test_support::write_file(dir / "from", "new");
  test_support::write_file(dir / "outside", "kept");
  fs::create_symlink(dir / "outside", dir / "to");
  auto copied = copy_by_walk(dir / "from", dir / "to");
  ASSERT_FALSE(copied);
  // This is the error that POSIX open gives for a symbolic link under O_NOFOLLOW.
  EXPECT_EQ(copied.error().whole(),
            (dir / "to").string() + ": " +
                std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
  EXPECT_EQ(test_support::read_file(dir / "outside"), "kept");
}

}  // namespace
