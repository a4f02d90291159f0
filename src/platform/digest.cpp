/*
 * Computes message digests by feeding bytes into one OpenSSL context and writing the result as
 * lowercase hex. A Hasher is set up for one algorithm, takes any number of updates and is ended by
 * a single hex call; the in-memory digest and both file digests follow that order. The file
 * readers stop differently: the one taking a path checks the length first and reads under a cap,
 * while the one taking an open file reads by offset until a read gives nothing.
 */
#include "platform/digest.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace platform {

namespace {

const EVP_MD* algorithm(DigestKind kind) {
  switch (kind) {
    case DigestKind::md5: return EVP_md5();
    case DigestKind::sha1: return EVP_sha1();
    case DigestKind::sha256: return EVP_sha256();
    case DigestKind::sha512: return EVP_sha512();
  }
  // Reached only by a value outside the four enumerators, such as one made by a cast.
  return EVP_sha1();
}

}  // namespace

struct Hasher::State {
  EVP_MD_CTX* context = nullptr;
  // EVP_MD_CTX_free accepts null, so this also holds when the allocation failed. If the Hasher
  // constructor throws, state_ is already built and its destruction frees the context.
  ~State() { EVP_MD_CTX_free(context); }
};

Hasher::Hasher(DigestKind kind) : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  // Only a failed allocation makes these fail; treat it as one.
  if (state_->context == nullptr ||
      EVP_DigestInit_ex(state_->context, algorithm(kind), nullptr) != 1) {
    throw std::bad_alloc();
  }
}

// Defaulted here because deleting the unique_ptr's State needs the complete type, which the header
// only declares.
Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::update(std::string_view bytes) {
  EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

std::string Hasher::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // This finishes the context: OpenSSL takes no further update or second final without a new init,
  // so the hasher is spent afterwards.
  EVP_DigestFinal_ex(state_->context, digest, &length);
  return to_lower_hex(std::span<const std::uint8_t>(digest, length));
}

std::string hex_digest(DigestKind kind, std::string_view bytes) {
  Hasher hasher(kind);
  hasher.update(bytes);
  return hasher.hex();
}

std::string to_lower_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    // For 0xaf, the shift gives 10 and so 'a', then the mask gives 15 and so 'f'.
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0f]);
  }
  return text;
}

bool is_lowercase_hex(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Result<std::optional<FileDigest>> digest_file(const std::filesystem::path& path, DigestKind kind,
                                              std::uint64_t length_limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means a parent on the path is not a folder, so no file can be there either.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileDigest>();
    return std::unexpected(AppError::from_errno(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(AppError::from_errno(errno));
  FileDigest result{.length = static_cast<std::uint64_t>(info.st_size), .hex = std::nullopt};
  if (result.length > length_limit) return std::optional(result);

  Hasher hasher(kind);
  // The limit plus one byte: a file that grew since fstat shows as different.
  std::uint64_t remaining = length_limit == UINT64_MAX ? length_limit : length_limit + 1;
  static constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  // With a limit of 10 this starts at 11, so a file that grew to 500 bytes ends the loop after 11.
  // A limit of UINT64_MAX gets no extra byte, as the sum would wrap to zero and nothing would be
  // read.
  while (remaining > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kChunk));
    const ssize_t got = ::read(fd, buffer.get(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(AppError::from_errno(errno));
    }
    if (got == 0) break;
    hasher.update(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    remaining -= static_cast<std::uint64_t>(got);
  }
  // The digest covers the bytes actually read, while the length is still the one fstat gave; the
  // two can disagree if the file changed in between.
  result.hex = hasher.hex();
  return std::optional(result);
}

Result<std::string> digest_open_file(const OpenFile& file, DigestKind kind,
                                     const std::function<void(std::size_t)>& on_read) {
  Hasher hasher(kind);
  static constexpr std::size_t kChunk = 1 << 20;
  auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  for (std::uint64_t offset = 0;;) {
    auto got = file.read_at(offset, std::span<char>(buffer.get(), kChunk));
    if (!got) return std::unexpected(AppError::system(got.error()));
    // An empty file arrives here on the first read and gives the digest of no bytes.
    if (*got == 0) return hasher.hex();
    if (on_read) on_read(*got);
    hasher.update(std::string_view(buffer.get(), *got));
    offset += *got;
  }
}

}  // namespace platform
