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
  return read_record(member != nullptr ? *member : kNull, std::type_identity<Download>());
}

Status add_job(std::vector<DownloadJob>& jobs, fs::path path, Result<Download> download) {
  if (!download) return std::unexpected(download.error());
  jobs.push_back({std::move(path), std::move(*download)});
  return {};
}

// A library's artifact, then its natives for this system.
Status add_library(std::vector<DownloadJob>& jobs, const fs::path& libraries,
                   const JsonValue& library, const platform::Platform& system) {
  if (const std::string* path = game::text_at(library, {"downloads", "artifact", "path"})) {
    auto relative = join_relative_path(*path);
    if (!relative) return std::unexpected(relative.error());
    if (auto added =
            add_job(jobs, libraries / *relative, download_at(library, {"downloads", "artifact"}));
        !added) {
      return added;
    }
  }
  const std::string* natives = game::text_at(library, {"natives", system.natives_key});
  if (natives == nullptr) return {};
  const std::string classifier = game::replace_all(*natives, "${arch}", system.natives_arch);
  const JsonValue* entry = game::member_at(library, {"downloads", "classifiers", classifier});
  const std::string* path = entry != nullptr ? game::text_at(*entry, {"path"}) : nullptr;
  if (path == nullptr) return fail("Не найдена системная библиотека Mojang.");
  auto relative = join_relative_path(*path);
  if (!relative) return std::unexpected(relative.error());
  return add_job(jobs, libraries / *relative, download_at(*entry, {}));
}

// Every object of the asset index, the first of each hash only.
Status add_assets(std::vector<DownloadJob>& jobs, const cloud::HttpClient& client,
                  const fs::path& minecraft, const JsonValue& version) {
  const std::string* id = game::text_at(version, {"assetIndex", "id"});
  if (id == nullptr || !pack::is_valid_version_id(*id)) return fail("Отсутствует индекс ресурсов.");
  auto record = download_at(version, {"assetIndex"});
  if (!record) return std::unexpected(record.error());
  auto document = load_or_download_json(
      client, minecraft / "assets" / "indexes" / fmt::format("{}.json", *id), *record);
  if (!document) return std::unexpected(document.error());
  auto index = read_record(*document, std::type_identity<AssetIndex>());
  if (!index) return std::unexpected(index.error());

  const fs::path objects = minecraft / "assets" / "objects";
  std::set<std::string> seen;
  for (const auto& [name, asset] : index->objects) {
    if (!platform::is_lowercase_hex(asset.hash, 40)) {
      return fail("Некорректный хеш ресурса Minecraft.");
    }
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
  if (auto added = add_job(
          jobs,
          minecraft / "versions" / minecraft_version / fmt::format("{}.jar", minecraft_version),
          download_at(version, {"downloads", "client"}));
      !added) {
    return std::unexpected(added.error());
  }

  const JsonValue* libraries = game::member_at(version, {"libraries"});
  if (libraries != nullptr && libraries->is_array()) {
    game::VersionRules rules(system);
    for (const auto& library : *libraries) {
      if (!rules.allow(library)) continue;
      if (auto added = add_library(jobs, minecraft / "libraries", library, system); !added) {
        return std::unexpected(added.error());
      }
    }
  }

  const std::string* log_id = game::text_at(version, {"logging", "client", "file", "id"});
  if (log_id != nullptr && pack::is_safe_file_name(*log_id)) {
    if (auto added = add_job(jobs, minecraft / "assets" / "log_configs" / *log_id,
                             download_at(version, {"logging", "client", "file"}));
        !added) {
      return std::unexpected(added.error());
    }
  }

  if (auto added = add_assets(jobs, client, minecraft, version); !added) {
    return std::unexpected(added.error());
  }
  return jobs;
}

}  // namespace bootstrap
