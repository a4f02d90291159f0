#include "platform/regular_file_copy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/folder_reader.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

void expect_copied(const fs::path& from, const fs::path& to) {
  auto copied = platform::copy_regular_file(from, to);
  ASSERT_TRUE(copied) << copied.error().message();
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
    fs::last_write_time(dir / "from", fs::file_time_type(std::chrono::seconds(1700000000)));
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
  fs::remove(to);
}

TEST(RegularFileCopy, OnlyARegularFileIsCopied) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "link");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const std::pair<const char*, std::errc> refused[] = {
      {"link", std::errc::too_many_symbolic_link_levels},
      {"pipe", std::errc::not_supported},
      {"folder", std::errc::not_supported},
      {"missing", std::errc::no_such_file_or_directory},
  };
  for (const auto& [name, error] : refused) {
    auto copied = platform::copy_regular_file(dir / name, dir / "to");
    ASSERT_FALSE(copied) << name;
    EXPECT_EQ(copied.error(), std::make_error_code(error)) << name;
    EXPECT_FALSE(fs::exists(dir / "to")) << name;
  }
}

TEST(FolderReader, EntriesComeWithTheirOwnTypeLinksNotFollowed) {
  test_support::TempDir dir;
  test_support::write_file(dir / "file", "x");
  fs::create_directory(dir / "folder");
  fs::create_directory_symlink(dir / "folder", dir / "folder link");
  fs::create_symlink(dir / "missing", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  auto reader = platform::FolderReader::open(dir.path());
  ASSERT_TRUE(reader);
  std::map<std::string, platform::EntryKind> kinds;
  for (auto next = reader->next(); next && *next; next = reader->next()) {
    kinds[(*next)->name] = (*next)->kind;
  }
  using platform::EntryKind;
  EXPECT_EQ(kinds, (std::map<std::string, EntryKind>{{"dangling", EntryKind::link},
                                                     {"file", EntryKind::regular_file},
                                                     {"folder", EntryKind::folder},
                                                     {"folder link", EntryKind::link},
                                                     {"pipe", EntryKind::other}}));
  EXPECT_EQ(platform::FolderReader::open(dir / "file").error(),
            std::make_error_code(std::errc::not_a_directory));
}

}  // namespace
