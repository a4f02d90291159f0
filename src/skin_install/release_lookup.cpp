/*
 * Asks Modrinth for the version list and narrows it to at most one jar. The version id is checked
 * before a request is built, and the reply must pass the status test and the record reader before
 * the releases are filtered, ordered and picked from in memory. A list without a suitable jar ends
 * as an empty optional.
 */
#include "skin_install/release_lookup.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "cloud/site_client.hpp"
#include "pack/names.hpp"
#include "skin_install/modrinth_hosts.hpp"
#include "skin_install/release_pick.hpp"
#include "skin_install/skin_texts.hpp"
#include "storage/record_reader.hpp"

namespace skin_install {

namespace {

Result<std::vector<ModrinthVersion>> fetch_version_list(const cloud::HttpClient& client,
                                                        std::string_view loader,
                                                        std::string_view minecraft_version) {
  if (!pack::is_valid_version_id(minecraft_version)) {
    return fail(std::string(texts::kBadMinecraftVersion));
  }
  cloud::HttpRequest request = cloud::HttpRequest::get(version_list_url(loader, minecraft_version));
  request.headers.push_back(
      {.name = "User-Agent",
       .value = fmt::format("TorvishLauncher/0.1 ({})", cloud::kBuiltInSiteOrigin)});
  auto reply = TRY(client.fetch(request, kMaxReleaseListBytes));
  // Tested before the body is unwrapped, so an error page is reported as a missing list and never
  // reaches the parser.
  if (reply.head.status != 200) return fail(std::string(texts::kNoReleaseList));
  const std::string body = TRY(std::move(reply.body));
  // Records read from the text: a key given twice in one of them is refused.
  return storage::parse_record<std::vector<ModrinthVersion>>(body);
}

}  // namespace

Result<std::optional<ChosenFile>> find_skin_loader_file(const cloud::HttpClient& client,
                                                        std::string_view loader,
                                                        std::string_view minecraft_version) {
  auto versions = TRY_CONTEXT(std::string(texts::kLookupFailed),
                              fetch_version_list(client, loader, minecraft_version));
  // The pick takes the first release that has a jar, so this order decides the outcome.
  const auto ordered = compatible_in_order(std::move(versions), minecraft_version, loader);
  return pick_loader_file(ordered);
}

}  // namespace skin_install
