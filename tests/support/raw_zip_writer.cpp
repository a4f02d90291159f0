/*
 * Builds ZIP archives in memory from caller-made entries and can save them to a file. Each entry
 * is first turned into its stored bytes and the figures to claim for it. One pass then writes
 * local headers and contents and notes where each began, and a second writes the directory from
 * those offsets. The end record closes the archive, after the ZIP64 records when they are called
 * for. Claimed sizes and CRCs are written without comparing them to the data.
 */
#include "support/raw_zip_writer.hpp"

#include <zlib.h>

#include <stdexcept>

#include "support/temp_dir.hpp"

namespace test_support {

namespace {

// In a 32-bit field this value means that the real figure stands in a ZIP64 field, so a size equal
// to it already needs ZIP64.
constexpr std::uint32_t kZip32Limit = 0xFFFFFFFFu;

// Low byte first, as ZIP stores integers, so put32 turns 0x04034b50 into the bytes 50 4B 03 04.
// Higher bits are dropped.
void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void put64(std::string& out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}

std::string raw_deflate(const std::string& data) {
  z_stream stream{};
  // Negative window bits give a bare DEFLATE stream without zlib header and checksum, the form a
  // ZIP entry holds.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The bound covers the worst case, so a single Z_FINISH call must reach the end of the stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Refers to the caller's entry, which must outlive it. `size` is the claimed size, while
// stored.size() is the real length of the bytes written.
struct Prepared {
  const RawZipEntry& entry;
  std::string stored;
  std::uint64_t size;
  std::uint32_t crc;
  std::uint64_t offset = 0;
  bool zip64() const { return size >= kZip32Limit || stored.size() >= kZip32Limit; }
  std::uint16_t flags() const { return entry.utf8_name ? 0x0800 : 0; }
  std::uint16_t version() const { return zip64() ? 45 : 20; }
  std::uint16_t method() const { return entry.deflate ? 8 : 0; }
  // Uncompressed size first, the reverse of the order in put_common. One large size moves both
  // here: a claimed 5 GiB over 3 stored bytes gives 20 bytes of extra field and 0xFFFFFFFF in both
  // 32-bit fields.
  std::string zip64_extra() const {
    std::string extra;
    if (!zip64()) return extra;
    put16(extra, 0x0001);
    put16(extra, 16);
    put64(extra, size);
    put64(extra, stored.size());
    return extra;
  }
};

// The fields that the local header and the directory record share.
void put_common(std::string& out, const Prepared& p) {
  put16(out, p.version());
  put16(out, p.flags());
  put16(out, p.method());
  put16(out, 0);       // time
  put16(out, 0x0021);  // date: 1980-01-01
  put32(out, p.crc);
  put32(out, p.zip64() ? kZip32Limit : static_cast<std::uint32_t>(p.stored.size()));
  put32(out, p.zip64() ? kZip32Limit : static_cast<std::uint32_t>(p.size));
  put16(out, static_cast<std::uint32_t>(p.entry.name.size()));
  put16(out, static_cast<std::uint32_t>(p.zip64_extra().size()));
}

}  // namespace

std::string zip64_end_records(std::uint64_t entries, std::uint64_t directory_size,
                              std::uint64_t directory_offset, std::uint64_t offset) {
  std::string out;
  put32(out, 0x06064b50);
  put64(out, 44);  // the size of the rest of the record
  put16(out, 45);
  put16(out, 45);
  put32(out, 0);
  put32(out, 0);
  put64(out, entries);
  put64(out, entries);
  put64(out, directory_size);
  put64(out, directory_offset);
  put32(out, 0x07064b50);
  put32(out, 0);
  // The locator points back to the ZIP64 record, the first of the returned bytes, so `offset` must
  // be where the caller places them.
  put64(out, offset);
  put32(out, 1);
  // The end record's own fields are full: the ZIP64 record holds the figures.
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, 0xFFFF);
  put16(out, 0xFFFF);
  put32(out, kZip32Limit);
  put32(out, kZip32Limit);
  put16(out, 0);
  return out;
}

std::string raw_zip_bytes(const std::vector<RawZipEntry>& entries, EndRecords end) {
  std::vector<Prepared> prepared;
  prepared.reserve(entries.size());
  for (const auto& entry : entries) {
    const auto real_crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
    prepared.push_back({entry, entry.deflate ? raw_deflate(entry.data) : entry.data,
                        entry.declared_size.value_or(entry.data.size()), entry.crc.value_or(real_crc)});
  }
  std::string out;
  for (auto& p : prepared) {
    p.offset = out.size();
    put32(out, 0x04034b50);
    put_common(out, p);
    out += p.entry.name;
    out += p.zip64_extra();
    out += p.stored;
  }
  const std::uint64_t directory_offset = out.size();
  for (const auto& p : prepared) {
    put32(out, 0x02014b50);
    // The high byte tells a reader how to take the external attributes: host system 3 gives
    // 0x0314.
    put16(out, (static_cast<std::uint32_t>(p.entry.host_system) << 8) | 20);
    put_common(out, p);
    put16(out, 0);  // comment length
    put16(out, 0);  // disk
    put16(out, 0);  // internal attributes
    put32(out, p.entry.external_attributes);
    put32(out, static_cast<std::uint32_t>(p.offset));
    out += p.entry.name;
    out += p.zip64_extra();
  }
  const std::uint64_t directory_size = out.size() - directory_offset;
  // A count of exactly 0xFFFF also goes to ZIP64, because in the 16-bit field it is the marker.
  if (end == EndRecords::as_needed &&
      (entries.size() >= 0xFFFF || directory_offset >= kZip32Limit || directory_size >= kZip32Limit)) {
    return out + zip64_end_records(entries.size(), directory_size, directory_offset, out.size());
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // With wrapped_count, 65537 entries are written as 1.
  put16(out, static_cast<std::uint32_t>(entries.size() & 0xFFFF));
  put16(out, static_cast<std::uint32_t>(entries.size() & 0xFFFF));
  put32(out, static_cast<std::uint32_t>(directory_size));
  put32(out, static_cast<std::uint32_t>(directory_offset));
  put16(out, 0);
  return out;
}

void write_raw_zip(const std::filesystem::path& path, const std::vector<RawZipEntry>& entries,
                   EndRecords end) {
  write_file(path, raw_zip_bytes(entries, end));
}

}  // namespace test_support
