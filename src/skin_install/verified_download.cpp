/*
 * Hashes files on disk and downloads files whose SHA-512 is known beforehand. A download is
 * streamed into a StreamedFile that hashes and counts as it receives, and commit gives it the
 * target's name only after status, size and digest have passed. A target that already matches ends
 * the call without a request.
 */
#include "skin_install/verified_download.hpp"

#include <algorithm>

#include "cloud/streamed_file.hpp"
#include "platform/digest.hpp"
#include "storage/ascii_case.hpp"

namespace skin_install {

namespace {

bool is_hex_digest(std::string_view text) {
  // SHA-512 has 64 bytes, hence 128 hex digits.
  return text.size() == 128 && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

Result<bool> file_sha512_matches(const std::filesystem::path& path,
                                 std::string_view expected_sha512) {
  const auto found =
      TRY(platform::digest_file(path, platform::DigestKind::sha512, kMaxVerifiedFileBytes));
  if (!found || !found->hex) return false;
  return storage::equals_ignoring_ascii_case(*found->hex, expected_sha512);
}

}  // namespace skin_install

Status skin_install::download_verified(const cloud::HttpClient& client, const std::string& url,
                                       const std::filesystem::path& target,
                                       std::string_view expected_sha512,
                                       std::optional<std::uint64_t> expected_size) {
  if (!is_hex_digest(expected_sha512)) return fail("Недопустимая сумма SHA-512.");
  if (TRY(file_sha512_matches(target, expected_sha512))) return {};

  const std::filesystem::path folder = target.parent_path();
  // A bare name such as "x.jar" has an empty parent path and is refused.
  if (folder.empty()) return fail("Недопустимый каталог установки.");
  cloud::StreamedFile file({
      .folder = folder,
      .digest = platform::DigestKind::sha512,
      .byte_limit = std::min(kMaxVerifiedFileBytes, expected_size.value_or(kMaxVerifiedFileBytes)),
      .over_limit = AppError::message("Размер файла превышает объявленный."),
  });
  auto streamed = TRY(client.stream(cloud::HttpRequest::get(url), file));
  if (streamed.head.status != 200) return fail("Официальный файл недоступен.");
  TRY(std::move(streamed.body));
  // The byte limit catches only a file that is too long; a truncated one is caught by this size
  // comparison or by the digest.
  if (!file.has_file() || (expected_size && file.received() != *expected_size) ||
      !storage::equals_ignoring_ascii_case(file.digest_hex(), expected_sha512)) {
    return fail("Скачанный файл не прошёл проверку SHA-512.");
  }
  // Flushed before the commit, so that a write error is returned while the target is still as it
  // was.
  TRY(file.flush());
  return file.commit(target);
}
