#pragma once
// Message digests over OpenSSL: one incremental hasher for data that streams
// in, and a file digest that reads a file at most once and never past a limit.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "platform/open_file.hpp"

namespace platform {

enum class DigestKind { md5, sha1, sha256, sha512 };

// Feeds bytes as they arrive; `hex` ends the digest and gives it as lowercase
// hexadecimal digits.
class Hasher {
 public:
  explicit Hasher(DigestKind kind);
  ~Hasher();
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void update(std::string_view bytes);
  std::string hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string hex_digest(DigestKind kind, std::string_view bytes);

// Two lowercase hexadecimal digits per byte, high nibble first.
std::string to_lower_hex(std::span<const std::uint8_t> bytes);

// True when `text` is exactly `length` characters of 0-9 and a-f.
bool is_lowercase_hex(std::string_view text, std::size_t length);

// What a look at a file found: its length, and the digest of its content
// when the length was within the limit the caller gave.
struct FileDigest {
  std::uint64_t length = 0;
  std::optional<std::string> hex;
};

// Digest of the file at `path`, read through one open handle. No file gives
// no value; a file longer than `length_limit` is not read, and its digest
// stays empty. At most `length_limit` + 1 bytes are read, so a file that grows
// meanwhile cannot keep the reader busy; the extra byte changes the digest.
Result<std::optional<FileDigest>> digest_file(const std::filesystem::path& path, DigestKind kind,
                                              std::uint64_t length_limit);

// Digest of everything in an open file, read from its first byte to its end
// without moving the file's position. `on_read`, when given, is told the
// length of every piece read.
Result<std::string> digest_open_file(const OpenFile& file, DigestKind kind,
                                     const std::function<void(std::size_t)>& on_read = {});

}  // namespace platform
