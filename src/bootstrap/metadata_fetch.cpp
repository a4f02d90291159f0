/*
 * Brings JSON and other small texts into memory, either from the network under a size cap or from
 * a file, which load_or_download_json first checks against its record and replaces when it
 * differs.
 */
#include "bootstrap/metadata_fetch.hpp"

#include <limits>

#include "bootstrap/download_hosts.hpp"
#include "bootstrap/file_check.hpp"
#include "platform/digest.hpp"
#include "storage/json_store.hpp"

namespace bootstrap {

Result<storage::JsonValue> read_json_file(const std::filesystem::path& path) {
  const auto text = TRY(storage::read_existing_file(path));
  // A missing file arrives as an empty optional; callers here expect content, so it becomes an
  // error.
  if (!text) return std::unexpected(AppError::from_errno(ENOENT));
  return storage::parse_json(*text);
}

Result<std::string> fetch_checked(const HttpClient& client, const std::string& url,
                                  std::uint64_t cap) {
  if (!is_allowed_download_url(url)) return fail("Недопустимый адрес загрузки Minecraft.");
  // Where size_t has 32 bits, a plain cast would turn a cap of 2^32 into 0, so the value is
  // clamped first.
  const auto limit = static_cast<std::size_t>(
      std::min<std::uint64_t>(cap, std::numeric_limits<std::size_t>::max()));
  auto reply = TRY(client.fetch(cloud::HttpRequest::get(url), limit));
  if (reply.head.status != 200) return std::unexpected(unexpected_status_error(reply.head.status));
  return std::move(reply.body);
}

Result<storage::JsonValue> load_or_download_json(const HttpClient& client,
                                                 const std::filesystem::path& path,
                                                 const Download& download) {
  if (download.size > kMaxMetadataFileBytes)
    return fail("Список файлов Minecraft слишком большой.");
  if (!platform::is_lowercase_hex(download.sha1, 40) || !is_allowed_download_url(download.url)) {
    return fail("Недопустимые данные загрузки Minecraft.");
  }
  // A matching file costs no request; a fetched one passes the same length and digest test before
  // it is put in place and read below.
  if (!TRY(verify_file(path, download))) TRY(fetch_to_file(client, path, download));
  return read_json_file(path);
}

}  // namespace bootstrap
