/*
 * Opens archives written by two helpers, one for ordinary archives and one that can declare false
 * sizes, checksums, hosts and name flags, and checks listing, lookup, reading and errors. open_zip
 * turns a path into an archive, and read_all gathers the pieces that read_entry hands to its sink.
 * Opening and reading fail separately: a damaged entry still lets the archive open, and the error
 * appears when its data is read. The last test reads the same file through several readers at
 * once.
 */
#include "platform/zip_archive.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/raw_zip_writer.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

using platform::OpenFile;
using platform::ZipArchive;
using platform::ZipReadError;
using test_support::RawZipEntry;

// The check on the file is an EXPECT because a fatal assertion cannot be used in a function that
// returns a value. Failure to open the archive itself is passed back, so callers can assert on it
// either way.
Result<ZipArchive> open_zip(const std::filesystem::path& path) {
  auto file = OpenFile::open_for_reading(path);
  EXPECT_TRUE(file);
  return ZipArchive::open(std::move(*file));
}

// Joins the pieces in the order they arrive. When no status is asked for, a read error is dropped
// and the bytes gathered so far are returned, so a caller notices it only by comparing contents.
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
  // The mode 0120777 is octal for a symbolic link, and 0100755 for an executable regular file. A
  // link's bytes are the text of its target.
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
  // The order matches the order of writing, as entries are looked up by index. The link's size is
  // 9, the length of "plain.txt".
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
  // The sink refuses its first piece, so a count above 1 would mean that reading went on after the
  // error.
  auto result = zip->read_entry(0, [&](std::string_view) -> Status {
    ++calls;
    return fail("disk full");
  });
  ASSERT_FALSE(result);
  // The sink's error comes back unchanged, with no entry name or path put before it.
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
  // The text can be found in the archive file only because the entry is stored without
  // compression.
  const auto at = bytes.find("0123456789");
  ASSERT_NE(at, std::string::npos);
  // The length stays the same, so all offsets and sizes in the archive remain right and only the
  // checksum disagrees.
  bytes[at] = 'X';
  test_support::write_file(dir / "crc.zip", bytes);
  auto zip = open_zip(dir / "crc.zip");
  // Opening still succeeds, since the entry's data is not checked until it is read.
  ASSERT_TRUE(zip);
  Status status;
  read_all(*zip, 0, &status);
  EXPECT_FALSE(status);
}

TEST(ZipArchive, NamesAreUtf8OnlyWhenFlaggedElseCodePage437) {
  test_support::TempDir dir;
  // The second and third entries have the same name bytes and differ only in the flag. In code
  // page 437 the bytes D0 96 are two characters, while in UTF-8 they are one Cyrillic letter.
  test_support::write_raw_zip(dir / "names.zip",
                              {{.name = "\x80\x81\xE1.txt", .utf8_name = false},
                               {.name = "\xD0\x96.txt", .utf8_name = false},
                               {.name = "\xD0\x96.txt", .utf8_name = true}});
  auto zip = open_zip(dir / "names.zip");
  ASSERT_TRUE(zip) << zip.error().whole();
  const char* expected[] = {"Çüß.txt", "╨û.txt", "Ж.txt"};
  for (std::uint64_t i = 0; i < 3; ++i) {
    auto entry = zip->entry(i);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, expected[i]);
    // Lookup goes by the decoded name, so the two entries with equal raw bytes are found at
    // indexes 1 and 2.
    auto found = zip->find(expected[i]);
    ASSERT_TRUE(found) << expected[i];
    EXPECT_EQ(*found, i);
  }
  EXPECT_FALSE(zip->find("missing.txt"));
}

TEST(ZipArchive, OnlyUnixEntriesWithTheLinkBitsAreLinks) {
  struct Case {
    std::uint8_t host;
    std::uint32_t attributes;
    bool link;
  };
  // The Unix mode sits in the upper 16 bits of the attributes, hence the shift, and host 3 means
  // Unix. Mode 0160000 counts as a link because it contains both bits of 0120000; the test is for
  // those bits and not for an equal file type. Modes 0100644 and 040755 each have only one of
  // them. Hosts 0 and 10 carry link bits too, but there they do not count.
  const Case cases[] = {
      {3, 0120777u << 16, true},  {3, 0160000u << 16, true}, {3, 0100644u << 16, false},
      {3, 040755u << 16, false},  {3, 0, false},             {0, 0120777u << 16, false},
      {10, 0120777u << 16, false},
  };
  test_support::TempDir dir;
  std::vector<RawZipEntry> entries;
  for (const auto& c : cases) {
    // The name takes the current count, giving e0, e1 and so on, so names are unique and indexes
    // match those in `cases`.
    entries.push_back({.name = "e" + std::to_string(entries.size()), .data = "target",
                       .host_system = c.host, .external_attributes = c.attributes});
  }
  test_support::write_raw_zip(dir / "links.zip", entries);
  auto zip = open_zip(dir / "links.zip");
  ASSERT_TRUE(zip) << zip.error().whole();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto entry = zip->entry(i);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->is_symbolic_link, cases[i].link) << i;
  }
}

TEST(ZipArchive, DataOfAnotherLengthOrCrcThanDeclaredIsTold) {
  struct Case {
    RawZipEntry entry;
    ZipReadError::Stage stage;
  };
  // The first four entries hold more or fewer bytes than they declare, both stored and deflated.
  // The last declares no false size, so it gets past the length check and fails on its checksum,
  // which is reported as the data stage.
  const Case cases[] = {
      {{.name = "long", .data = "0123456789", .declared_size = 4}, ZipReadError::Stage::size_mismatch},
      {{.name = "short", .data = "0123", .declared_size = 10}, ZipReadError::Stage::size_mismatch},
      {{.name = "deflated-long", .data = std::string(5000, 'a'), .deflate = true, .declared_size = 10},
       ZipReadError::Stage::size_mismatch},
      {{.name = "deflated-short", .data = std::string(50, 'a'), .deflate = true, .declared_size = 5000},
       ZipReadError::Stage::size_mismatch},
      {{.name = "crc", .data = "0123456789", .crc = 7}, ZipReadError::Stage::data},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    test_support::write_raw_zip(dir / "a.zip", {c.entry});
    auto zip = open_zip(dir / "a.zip");
    ASSERT_TRUE(zip) << c.entry.name << ": " << zip.error().whole();
    // read_entry_data is used instead of read_entry because its error also carries the stage.
    auto read = zip->read_entry_data(0, [](std::string_view) -> Status { return {}; });
    ASSERT_FALSE(read) << c.entry.name;
    EXPECT_EQ(read.error().stage, c.stage) << c.entry.name << ": " << read.error().error.whole();
  }
}

TEST(ZipArchive, ReadersOfOneFileWorkOnSeveralThreadsAtOnce) {
  test_support::TempDir dir;
  std::vector<test_support::ZipItem> items;
  for (int i = 0; i < 40; ++i) {
    // Length and letter together make each entry different: entries 0 and 26 are both filled with
    // 'a' but have 20000 and 20026 bytes. Data from a wrong entry is therefore always noticed.
    items.push_back({.name = "f" + std::to_string(i), .bytes = std::string(20000 + i, char('a' + i % 26))});
  }
  test_support::write_zip(dir / "a.zip", items);
  auto zip = open_zip(dir / "a.zip");
  ASSERT_TRUE(zip);
  std::vector<ZipArchive> readers;
  for (int t = 0; t < 4; ++t) {
    // Each thread gets a reader of its own, made here before any thread starts.
    auto reader = zip->another_reader();
    ASSERT_TRUE(reader) << reader.error().whole();
    readers.push_back(std::move(*reader));
  }
  // One counter per thread, so the threads need no lock or atomic to count mismatches.
  std::vector<int> wrong(readers.size(), 0);
  {
    // The jthread destructors join at the end of this block, so the counters are final before they
    // are read below.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < readers.size(); ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < 5; ++round) {
          for (std::uint64_t i = 0; i < items.size(); ++i) {
            if (read_all(readers[t], i) != items[i].bytes) ++wrong[t];
          }
        }
      });
    }
  }
  for (int count : wrong) EXPECT_EQ(count, 0);
}

}  // namespace
