/*
 * Builds the tail of ZIP files byte by byte and checks which directory size and entry count
 * read_zip_end_records takes from it. The small builders produce a plain end record, a ZIP64 set
 * and a patched copy of either, and read_end serves the resulting string through the reading
 * callback. Input that is no usable archive yields an empty optional and not an error; an error
 * arises only when the callback fails.
 */
#include "platform/zip_end_records.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/raw_zip_writer.hpp"

namespace {

using platform::ZipDirectoryClaim;

// Writes the lowest byte first and drops whatever does not fit: 258 with width 4 becomes 02 01 00
// 00.
std::string little_endian(std::uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// The two optional fields follow `entries` and the comment's real length unless a case sets them
// in order to contradict those.
struct End {
  std::uint64_t entries;
  std::uint64_t size;
  std::uint64_t offset = 0;
  std::string comment = {};
  std::optional<std::uint64_t> entries_on_disk = std::nullopt;
  std::optional<std::uint64_t> comment_length = std::nullopt;
};

// Without its comment the record has 22 bytes. The four zero bytes after the signature are the two
// disk numbers.
std::string end_record(const End& end) {
  return "PK\x05\x06" + little_endian(0, 4) +
         little_endian(end.entries_on_disk.value_or(end.entries), 2) +
         little_endian(end.entries, 2) + little_endian(end.size, 4) + little_endian(end.offset, 4) +
         little_endian(end.comment_length.value_or(end.comment.size()), 2) + end.comment;
}

// A directory of `size` bytes at the start, and the ZIP64 end records after it.
std::string zip64_file(std::uint64_t entries, std::size_t size) {
  // For 60,000 entries and 10 bytes, the directory takes bytes 0 to 9, the ZIP64 record starts at
  // 10, its locator at 66 and the plain end record at 86. The patched cases below count their
  // positions from this layout.
  return std::string(size, 'd') + test_support::zip64_end_records(entries, size, 0, size);
}

// `file` with `width` bytes at `at` replaced by the little-endian `value`.
std::string patched(std::string file, std::size_t at, std::uint64_t value, int width) {
  // The replacement is exactly `width` bytes long, so nothing after it moves.
  return file.replace(at, width, little_endian(value, width));
}

Result<std::optional<ZipDirectoryClaim>> read_end(const std::string& file, std::uint64_t limit) {
  return platform::read_zip_end_records(
      file.size(), limit, [&](std::uint64_t offset, std::size_t length) -> Result<std::string> {
        // substr throws when the offset lies past the end, so a reader that asked for such a
        // position would fail the test loudly.
        return file.substr(offset, length);
      });
}

TEST(ZipEndRecords, GiveTheDirectoryThatTheEndRecordsClaim) {
  struct Case {
    const char* label;
    std::string file;
    std::optional<ZipDirectoryClaim> claim;
    std::uint64_t limit = 50'000;
  };
  // Its directory has two headers of 46 bytes with names of 1 and 2 bytes, 95 bytes in all.
  const std::string archive =
      test_support::raw_zip_bytes({{.name = "a"}, {.name = "bc", .data = "x"}});
  const std::string directory(100, 'd');
  const std::string plain = directory + end_record({.entries = 3, .size = 100});
  // 65,539 records of 47 bytes under an end record that counts 3 of them.
  std::vector<test_support::RawZipEntry> records(65'539, {.name = "a"});
  // The plain end record counts in 16 bits, so 65,539 wraps to 3. The directory's 3,080,333 bytes
  // could hold 66,963 headers of 46 bytes, which is above the limit of 50,000 but below 70,000.
  // The first limit therefore gives 50,001, one more than allowed, and the second gives the
  // recorded 3.
  const std::string wrapped =
      test_support::raw_zip_bytes(records, test_support::EndRecords::wrapped_count);
  // Where two end records can be read, the larger claim wins, as in the case with 7 entries inside
  // the comment of a record with 3. The directory must also end before the records that follow it:
  // 101 bytes are refused when the end record starts at 100, and so is a ZIP64 directory of 87
  // bytes when the end record starts at 86.
  const Case cases[] = {
      {"an archive", archive, ZipDirectoryClaim{.entries = 2, .bytes = 46 + 1 + 46 + 2}},
      {"with a comment", directory + end_record({.entries = 3, .size = 100, .comment = "made by hand"}),
       ZipDirectoryClaim{.entries = 3, .bytes = 100}},
      {"with the longest comment",
       directory + end_record({.entries = 3, .size = 100, .comment = std::string(0xFFFF, 'c')}),
       ZipDirectoryClaim{.entries = 3, .bytes = 100}},
      {"ZIP64", zip64_file(3'000'001, 200), ZipDirectoryClaim{.entries = 3'000'001, .bytes = 200}},
      {"ZIP64 at the limit", zip64_file(50'000, 10), ZipDirectoryClaim{.entries = 50'000, .bytes = 10}},
      {"ZIP64 above the limit", zip64_file(50'001, 10), ZipDirectoryClaim{.entries = 50'001, .bytes = 10}},
      {"a ZIP64 record far before its locator",
       zip64_file(60'000, 0).substr(0, 56) + std::string(100'000, 'x') + zip64_file(60'000, 0).substr(56),
       ZipDirectoryClaim{.entries = 60'000, .bytes = 0}},
      {"a second end record in the comment claims more",
       directory + end_record({.entries = 3, .size = 100, .comment = end_record({.entries = 7, .size = 100})}),
       ZipDirectoryClaim{.entries = 7, .bytes = 100}},
      {"a wrapped count over a directory with room for more than the limit", wrapped,
       ZipDirectoryClaim{.entries = 50'001, .bytes = 65'539 * 47}},
      {"a wrapped count over a directory with room for no more than the limit", wrapped,
       ZipDirectoryClaim{.entries = 3, .bytes = 65'539 * 47}, 70'000},
      {"no archive", "this is no archive", std::nullopt},
      {"an empty file", "", std::nullopt},
      {"a truncated end record", plain.substr(0, plain.size() - 5), std::nullopt},
      {"a directory past its end record", directory + end_record({.entries = 3, .size = 101}),
       std::nullopt},
      {"entries on other disks", directory + end_record({.entries = 3, .size = 100, .entries_on_disk = 2}),
       std::nullopt},
      {"a comment beyond the end",
       directory + end_record({.entries = 3, .size = 100, .comment = "ab", .comment_length = 3}),
       std::nullopt},
      {"a locator past itself", patched(zip64_file(60'000, 10), 10 + 56 + 8, 1000, 8), std::nullopt},
      {"a locator to no ZIP64 record", patched(zip64_file(60'000, 10), 10, 0, 4), std::nullopt},
      {"ZIP64 entries on other disks", patched(zip64_file(60'000, 10), 10 + 24, 59'999, 8),
       std::nullopt},
      {"a ZIP64 directory past the end record", patched(zip64_file(60'000, 10), 10 + 40, 10 + 56 + 20 + 1, 8),
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto claim = read_end(c.file, c.limit);
    // The read itself succeeds for every case, including those that expect no claim.
    ASSERT_TRUE(claim) << c.label << ": " << claim.error().whole();
    EXPECT_EQ(*claim, c.claim) << c.label;
  }
}

TEST(ZipEndRecords, AFailedReadIsTheResult) {
  // The claimed size of 100 is not zero, so the callback has to be asked, and its error must come
  // back unchanged.
  const auto claim = platform::read_zip_end_records(
      100, 10, [](std::uint64_t, std::size_t) -> Result<std::string> { return fail("unreadable"); });
  ASSERT_FALSE(claim);
  EXPECT_EQ(claim.error().whole(), "unreadable");
}

}  // namespace
