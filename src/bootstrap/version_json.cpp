/*
 * Loads a version's JSON by one of two routes that meet in load_or_download_json. With a stored
 * record the manifest is not asked; without one, the manifest gives the address and SHA-1, and the
 * body is fetched, verified and saved with a new record. The parsed result is returned only if it
 * carries the requested id.
 */
#include "bootstrap/version_json.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "bootstrap/download_hosts.hpp"
#include "bootstrap/metadata_fetch.hpp"
#include "bootstrap/mojang_records.hpp"
#include "game/profile_members.hpp"
#include "platform/digest.hpp"
#include "storage/json_store.hpp"

namespace bootstrap {

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;

// The manifest's entry for the version: its url and sha1, checked.
Result<Download> manifest_entry(const cloud::HttpClient& client,
                                std::string_view minecraft_version) {
  const std::string body =
      TRY(fetch_checked(client, fmt::format("https://{}{}", kMetadataHost, kVersionManifestPath),
                        kMaxVersionManifestBytes));
  const JsonValue manifest = TRY(storage::parse_json(body));

  const JsonValue* versions = game::member_at(manifest, {"versions"});
  const JsonValue* entry = nullptr;
  if (versions != nullptr && versions->is_array()) {
    // The first entry with the wanted id is used; entries without a text id are passed over.
    for (const auto& candidate : *versions) {
      const std::string* id = game::text_at(candidate, {"id"});
      if (id != nullptr && *id == minecraft_version) {
        entry = &candidate;
        break;
      }
    }
  }
  if (entry == nullptr) {
    return fail(fmt::format("Версия {} отсутствует в каталоге Mojang.", minecraft_version));
  }
  const std::string* url = game::text_at(*entry, {"url"});
  if (url == nullptr) return fail("Не найден профиль Minecraft.");
  const std::string* sha1 = game::text_at(*entry, {"sha1"});
  if (sha1 == nullptr) return fail("Не найдена контрольная сумма профиля.");
  // The digest is later compared as text, so its exact form matters.
  if (!platform::is_lowercase_hex(*sha1, 40))
    return fail("Некорректная контрольная сумма профиля.");
  // The size stays 0 here; fetch_version_json sets it from the body it receives.
  return Download{.url = *url, .sha1 = *sha1};
}

// Fetches the version JSON the manifest names, places it and stores the
// record it came from.
Result<Download> fetch_version_json(const cloud::HttpClient& client,
                                    std::string_view minecraft_version, const fs::path& json_file,
                                    const fs::path& meta_file) {
  Download record = TRY(manifest_entry(client, minecraft_version));
  const std::string body = TRY(fetch_checked(client, record.url, kMaxVersionJsonBytes));
  // Compared before anything is written, so a wrong body leaves the files on disk as they were.
  if (platform::hex_digest(platform::DigestKind::sha1, body) != record.sha1) {
    return fail("Профиль Minecraft не прошёл проверку.");
  }
  // The stored record must describe the real file, because load_or_download_json matches the file
  // against it on this and later calls.
  record.size = body.size();
  // The JSON is saved before its record. If the second save fails, there is still no record, and
  // the next call starts again from the manifest.
  TRY(storage::save_file_atomically(json_file, body));
  TRY(storage::save_json_file(meta_file, std::optional<Download>(record)));
  return record;
}

}  // namespace

Result<JsonValue> load_version_json(const cloud::HttpClient& client, const fs::path& minecraft,
                                    std::string_view minecraft_version) {
  const fs::path folder = minecraft / "versions" / minecraft_version;
  const fs::path json_file = folder / fmt::format("{}.json", minecraft_version);
  const fs::path meta_file = folder / kVersionMetaFileName;

  // No record is the normal first run, but a record that fails to load ends the call instead of
  // falling back to the manifest.
  auto stored = TRY(storage::load_json_file<std::optional<Download>>(meta_file));
  Download record;
  if (stored) {
    record = std::move(*stored);
  } else {
    record = TRY(fetch_version_json(client, minecraft_version, json_file, meta_file));
  }

  // After a fresh fetch this reads back the file just saved; with an older record it also repairs
  // a missing or changed file.
  JsonValue version = TRY(load_or_download_json(client, json_file, record));
  // A matching digest proves only that the file fits its record, so the id shows whether it is the
  // requested version.
  const std::string* id = game::text_at(version, {"id"});
  if (id == nullptr || *id != minecraft_version)
    return fail("Каталог Mojang вернул другую версию.");
  return version;
}

}  // namespace bootstrap
