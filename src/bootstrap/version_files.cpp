/*
 * Turns a version's JSON into a flat list of download jobs. The helpers append to one shared
 * vector, and the first error ends the whole call without a list. Most files are only named here,
 * with their target path and expected record; the asset index alone is brought up to date at once,
 * because its content gives the asset jobs. Names from the JSON are tested before they become part
 * of a path.
 */
#include "bootstrap/version_files.hpp"

#include <fmt/format.h>

#include <set>
#include <string>

#include "bootstrap/download_hosts.hpp"
#include "bootstrap/metadata_fetch.hpp"
#include "bootstrap/mojang_paths.hpp"
#include "bootstrap/mojang_records.hpp"
#include "game/profile_members.hpp"
#include "game/replace_text.hpp"
#include "game/rules.hpp"
#include "pack/names.hpp"
#include "platform/digest.hpp"

namespace bootstrap {

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;

const JsonValue kNull;

// The member as a Download record; a missing member reads as null, which the
// reader refuses with its own error.
Result<Download> download_at(const JsonValue& value, std::initializer_list<std::string_view> keys) {
  const JsonValue* member = game::member_at(value, keys);
  return storage::read_with_members<Download>(member != nullptr ? *member : kNull);
}

// Takes the Result itself so that callers can pass download_at directly; a failed record returns
// its error before a job is added.
Status add_job(std::vector<DownloadJob>& jobs, fs::path path, Result<Download> download) {
  Download checked = TRY(std::move(download));
  jobs.push_back({std::move(path), std::move(checked)});
  return {};
}

// A library's artifact, then its natives for this system.
Status add_library(std::vector<DownloadJob>& jobs, const fs::path& libraries,
                   const JsonValue& library, const platform::Platform& system) {
  // A library without an artifact path is no error, as it may carry natives only.
  if (const std::string* path = game::text_at(library, {"downloads", "artifact", "path"})) {
    const fs::path relative = TRY(join_relative_path(*path));
    TRY(add_job(jobs, libraries / relative, download_at(library, {"downloads", "artifact"})));
  }
  const std::string* natives = game::text_at(library, {"natives", system.natives_key});
  if (natives == nullptr) return {};
  // The natives entry is a template for the classifier key: "natives-windows-${arch}" becomes
  // "natives-windows-64" when natives_arch is "64".
  const std::string classifier = game::replace_all(*natives, "${arch}", system.natives_arch);
  const JsonValue* entry = game::member_at(library, {"downloads", "classifiers", classifier});
  const std::string* path = entry != nullptr ? game::text_at(*entry, {"path"}) : nullptr;
  // Once the library names natives for this system, a missing classifier or path is an error,
  // since the game would lack a file it needs.
  if (path == nullptr) return fail("Не найдена системная библиотека Mojang.");
  const fs::path relative = TRY(join_relative_path(*path));
  // The empty key list makes the entry itself the record to read.
  return add_job(jobs, libraries / relative, download_at(*entry, {}));
}

// Every object of the asset index, the first of each hash only.
Status add_assets(std::vector<DownloadJob>& jobs, const cloud::HttpClient& client,
                  const fs::path& minecraft, const JsonValue& version) {
  const std::string* id = game::text_at(version, {"assetIndex", "id"});
  // The id becomes the name of the index file, so it is tested before that path is built.
  if (id == nullptr || !pack::is_valid_version_id(*id)) return fail("Отсутствует индекс ресурсов.");
  const Download record = TRY(download_at(version, {"assetIndex"}));
  const JsonValue document = TRY(load_or_download_json(
      client, minecraft / "assets" / "indexes" / fmt::format("{}.json", *id), record));
  const AssetIndex index = TRY(storage::read_with_members<AssetIndex>(document));

  const fs::path objects = minecraft / "assets" / "objects";
  std::set<std::string> seen;
  for (const auto& [name, asset] : index.objects) {
    // The hash goes into both the path and the URL, so its form is tested first; this also
    // guarantees the two characters taken for the prefix.
    if (!platform::is_lowercase_hex(asset.hash, 40)) {
      return fail("Некорректный хеш ресурса Minecraft.");
    }
    // Names with equal content share one hash and so one file. A second job would make two workers
    // write the same path. A hash starting "ab12" is stored under objects/ab/.
    if (!seen.insert(asset.hash).second) continue;
    const std::string prefix = asset.hash.substr(0, 2);
    jobs.push_back({objects / prefix / asset.hash,
                    {.url = fmt::format("https://{}/{}/{}", kAssetHost, prefix, asset.hash),
                     .sha1 = asset.hash,
                     .size = asset.size}});
  }
  return {};
}

}  // namespace

Result<std::vector<DownloadJob>> version_file_jobs(const cloud::HttpClient& client,
                                                   const fs::path& minecraft,
                                                   std::string_view minecraft_version,
                                                   const JsonValue& version,
                                                   const platform::Platform& system) {
  std::vector<DownloadJob> jobs;
  // The version goes into the path as given; ensure_version_installed tests it before calling.
  TRY(add_job(jobs,
              minecraft / "versions" / minecraft_version / fmt::format("{}.jar", minecraft_version),
              download_at(version, {"downloads", "client"})));

  const JsonValue* libraries = game::member_at(version, {"libraries"});
  // A missing list, or one that is not an array, adds no libraries and is not an error.
  if (libraries != nullptr && libraries->is_array()) {
    game::VersionRules rules(system);
    for (const auto& library : *libraries) {
      if (!rules.allow(library)) continue;
      TRY(add_library(jobs, minecraft / "libraries", library, system));
    }
  }

  const std::string* log_id = game::text_at(version, {"logging", "client", "file", "id"});
  // The log configuration is optional: a missing or unsafe id skips it, but an accepted id with a
  // bad record fails the call.
  if (log_id != nullptr && pack::is_safe_file_name(*log_id)) {
    TRY(add_job(jobs, minecraft / "assets" / "log_configs" / *log_id,
                download_at(version, {"logging", "client", "file"})));
  }

  TRY(add_assets(jobs, client, minecraft, version));
  return jobs;
}

}  // namespace bootstrap
