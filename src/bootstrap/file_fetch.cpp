/*
 * Streams the reply into a temporary file that counts and hashes it on the way, and commits that
 * file once status, transfer, length and SHA-1 have passed in this order.
 */
#include "bootstrap/file_fetch.hpp"

#include "cloud/streamed_file.hpp"

namespace bootstrap {

namespace fs = std::filesystem;

Status fetch_to_file(const HttpClient& client, const fs::path& target, const Download& download,
                     const ReceivedBytes& on_received) {
  const fs::path folder = target.parent_path();
  if (folder.empty()) return fail("Отсутствует папка загрузки.");

  cloud::StreamedFile file({
      .folder = folder,
      .digest = platform::DigestKind::sha1,
      .byte_limit = download.size,
      .over_limit = AppError::message("Размер файла Minecraft отличается от ожидаемого."),
      .on_received = on_received,
  });
  auto streamed = client.stream(cloud::HttpRequest::get(download.url), file);
  // Comes before the reply is examined, so an exception from the callback reaches the caller
  // instead of the transfer error it led to.
  file.rethrow_escaped();
  auto reply = TRY(std::move(streamed));
  // Judged before the body's own result, so a bad status is reported even when reading the body
  // failed too.
  if (reply.head.status != 200) return std::unexpected(unexpected_status_error(reply.head.status));
  TRY(std::move(reply.body));
  // The SHA-1 was taken as the bytes arrived.
  if (!file.has_file() || file.received() != download.size || file.digest_hex() != download.sha1) {
    return fail("Файл Minecraft не прошёл проверку.");
  }
  return file.commit(target);
}

}  // namespace bootstrap
