#include "platform/zip_archive.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

using platform::OpenFile;
using platform::ZipArchive;

Result<ZipArchive> open_zip(const std::filesystem::path& path) {
  auto file = OpenFile::open_for_reading(path);
  EXPECT_TRUE(file);
  return ZipArchive::open(std::move(*file));
}

std::string read_all(const ZipArchive& zip, std::uint64_t index, Status* status = nullptr) {
  std::string bytes;
  auto result = zip.read_entry(index, [&](std::string_view piece) -> Status {
    bytes.append(piece);
    return {};
  });
  if (status != nullptr) *status = result;
  return bytes;
}

TEST(ZipArchive, ListsAndReadsStoredAndDeflatedEntries) {
  test_support::TempDir dir;
  const std::string big(200000, 'z');
  test_support::write_zip(dir / "a.zip",
                          {{.name = "folder/"},
                           {.name = "folder/big.bin", .bytes = big},
                           {.name = "plain.txt", .bytes = "hi", .deflate = false},
                           {.name = "link", .bytes = "plain.txt", .unix_mode = 0120777},
                           {.name = "script", .bytes = "#!", .unix_mode = 0100755}});
  auto zip = open_zip(dir / "a.zip");
  ASSERT_TRUE(zip) << zip.error().whole();
  ASSERT_EQ(zip->entry_count(), 5u);

  struct Expected {
    const char* name;
    std::uint64_t size;
    bool link;
  };
  const Expected expected[] = {{"folder/", 0, false},
                               {"folder/big.bin", big.size(), false},
                               {"plain.txt", 2, false},
                               {"link", 9, true},
                               {"script", 2, false}};
  for (std::uint64_t i = 0; i < 5; ++i) {
    auto entry = zip->entry(i);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, expected[i].name);
    EXPECT_EQ(entry->size, expected[i].size) << expected[i].name;
    EXPECT_EQ(entry->is_symbolic_link, expected[i].link) << expected[i].name;
  }
  EXPECT_EQ(read_all(*zip, 1), big);
  EXPECT_EQ(read_all(*zip, 2), "hi");
}

TEST(ZipArchive, ASinkErrorEndsTheReading) {
  test_support::TempDir dir;
  test_support::write_zip(dir / "a.zip", {{.name = "big", .bytes = std::string(300000, 'q')}});
  auto zip = open_zip(dir / "a.zip");
  ASSERT_TRUE(zip);
  int calls = 0;
  auto result = zip->read_entry(0, [&](std::string_view) -> Status {
    ++calls;
    return fail("disk full");
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "disk full");
  EXPECT_EQ(calls, 1);
}

TEST(ZipArchive, DamagedArchivesAreErrors) {
  test_support::TempDir dir;
  test_support::write_file(dir / "not.zip", "this is no archive at all");
  EXPECT_FALSE(open_zip(dir / "not.zip"));

  // Flip one byte of a stored entry's data: the CRC check must catch it.
  test_support::write_zip(dir / "crc.zip",
                          {{.name = "a.txt", .bytes = "0123456789", .deflate = false}});
  std::string bytes = test_support::read_file(dir / "crc.zip");
  const auto at = bytes.find("0123456789");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  test_support::write_file(dir / "crc.zip", bytes);
  auto zip = open_zip(dir / "crc.zip");
  ASSERT_TRUE(zip);
  Status status;
  read_all(*zip, 0, &status);
  EXPECT_FALSE(status);
}

}  // namespace
