#include "platform/zip_end_records.hpp"

#include <algorithm>
#include <span>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kEndSignature("PK\x05\x06", 4);
constexpr std::string_view kLocatorSignature("PK\x06\x07", 4);
constexpr std::string_view kZip64EndSignature("PK\x06\x06", 4);
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kLocatorBytes = 20;
constexpr std::size_t kZip64EndBytes = 56;
constexpr std::size_t kLongestComment = 0xFFFF;
// The end record with the longest comment, and the locator and the ZIP64
// end record that come before it in a well-formed file.
constexpr std::size_t kTailBytes = kZip64EndBytes + kLocatorBytes + kEndBytes + kLongestComment;
constexpr std::uint64_t kLargestOffset = INT64_MAX;
constexpr std::string_view kRecordSignature("PK\x01\x02", 4);
constexpr std::size_t kRecordBytes = 46;  // a directory record without its name and fields
constexpr std::size_t kWalkChunk = 1 << 20;

// The little-endian number of `width` bytes at `at`.
std::uint64_t field(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// A directory that ends after the end record that names it is no directory.
std::optional<ZipDirectoryClaim> claim_before(std::uint64_t end_position, std::uint64_t entries,
                                              std::uint64_t offset, std::uint64_t size) {
  if (offset > kLargestOffset || size > end_position || offset > end_position - size) {
    return std::nullopt;
  }
  return ZipDirectoryClaim{.entries = entries, .bytes = size};
}

// The directory records from `offset` on, as libzip reads them past a count
// that may have wrapped around, counted up to one past `limit`.
Result<std::uint64_t> count_records(std::uint64_t offset, std::uint64_t size, std::uint64_t limit,
                                    const ReadBytesAt& read) {
  std::uint64_t count = 0;
  std::string chunk;
  std::uint64_t chunk_at = 0;  // where in the directory the chunk begins
  for (std::uint64_t at = 0; size - at >= kRecordBytes && count <= limit; ++count) {
    if (at + kRecordBytes > chunk_at + chunk.size()) {
      chunk_at = at;
      const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kWalkChunk, size - at));
      chunk = TRY(read(offset + at, length));
      if (chunk.size() < kRecordBytes) break;
    }
    const std::string_view record = std::string_view(chunk).substr(at - chunk_at);
    if (!record.starts_with(kRecordSignature)) break;  // libzip stops there too, failing
    at += kRecordBytes + field(record, 28, 2) + field(record, 30, 2) + field(record, 32, 2);
    if (at > size) break;
  }
  return count;
}

// What the ZIP64 end record named by the locator at `locator_at` claims.
Result<std::optional<ZipDirectoryClaim>> zip64_claim(std::string_view tail,
                                                     std::uint64_t tail_offset,
                                                     std::size_t locator_at,
                                                     std::uint64_t end_position,
                                                     const ReadBytesAt& read) {
  const std::uint64_t locator_position = tail_offset + locator_at;
  const std::uint64_t record_offset = field(tail, locator_at + 8, 8);
  if (record_offset > locator_position || locator_position - record_offset < kZip64EndBytes) {
    return std::nullopt;
  }
  std::string record;
  if (record_offset >= tail_offset) {
    record = tail.substr(record_offset - tail_offset, kZip64EndBytes);
  } else {
    record = TRY(read(record_offset, kZip64EndBytes));
  }
  if (record.size() < kZip64EndBytes || !record.starts_with(kZip64EndSignature)) {
    return std::nullopt;
  }
  const std::uint64_t entries = field(record, 32, 8);
  if (field(record, 24, 8) != entries) return std::nullopt;  // entries on other disks
  return claim_before(end_position, entries, field(record, 48, 8), field(record, 40, 8));
}

// What the end record at `at` claims, nothing when it is not consistent.
Result<std::optional<ZipDirectoryClaim>> end_record_claim(std::string_view tail,
                                                          std::uint64_t tail_offset, std::size_t at,
                                                          std::uint64_t limit,
                                                          const ReadBytesAt& read) {
  if (tail.size() - at < kEndBytes) return std::nullopt;
  const std::string_view record = tail.substr(at);
  const std::uint64_t entries = field(record, 10, 2);
  if (field(record, 4, 4) != 0 || field(record, 8, 2) != entries) return std::nullopt;
  if (field(record, 20, 2) > record.size() - kEndBytes) return std::nullopt;  // comment cut short
  const std::uint64_t position = tail_offset + at;
  if (at >= kLocatorBytes && tail.substr(at - kLocatorBytes).starts_with(kLocatorSignature)) {
    return zip64_claim(tail, tail_offset, at - kLocatorBytes, position, read);
  }
  const std::uint64_t offset = field(record, 16, 4);
  auto claim = claim_before(position, entries, offset, field(record, 12, 4));
  if (claim && claim->entries <= limit && claim->bytes / kRecordBytes > limit) {
    claim->entries = std::max(claim->entries, TRY(count_records(offset, claim->bytes, limit, read)));
  }
  return claim;
}

}  // namespace

Result<std::optional<ZipDirectoryClaim>> read_zip_end_records(std::uint64_t file_size,
                                                               std::uint64_t entry_limit,
                                                               const ReadBytesAt& read) {
  const std::uint64_t tail_offset = file_size - std::min<std::uint64_t>(file_size, kTailBytes);
  const std::string tail = TRY(read(tail_offset, static_cast<std::size_t>(file_size - tail_offset)));
  std::optional<ZipDirectoryClaim> most;
  for (std::size_t at = tail.find(kEndSignature); at != std::string::npos;
       at = tail.find(kEndSignature, at + 1)) {
    const auto claim = TRY(end_record_claim(tail, tail_offset, at, entry_limit, read));
    if (!claim) continue;
    most = most ? ZipDirectoryClaim{.entries = std::max(most->entries, claim->entries),
                                    .bytes = std::max(most->bytes, claim->bytes)}
                : claim;
    if (most->entries > entry_limit) break;  // the caller refuses the file anyway
  }
  return most;
}

Result<std::optional<ZipDirectoryClaim>> read_zip_end_records(const OpenFile& file,
                                                               std::uint64_t entry_limit) {
  const auto size = file.size();
  if (!size) return std::unexpected(AppError::system(size.error()));
  return read_zip_end_records(
      *size, entry_limit, [&](std::uint64_t offset, std::size_t length) -> Result<std::string> {
        std::string bytes(length, '\0');
        std::size_t filled = 0;
        while (filled < length) {
          const auto got =
              file.read_at(offset + filled, std::span<char>(bytes.data() + filled, length - filled));
          if (!got) return std::unexpected(AppError::system(got.error()));
          if (*got == 0) break;
          filled += *got;
        }
        bytes.resize(filled);
        return bytes;
      });
}

}  // namespace platform
