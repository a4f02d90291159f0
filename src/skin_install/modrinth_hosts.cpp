/*
 * Builds the Modrinth address that lists a project's versions for one loader and one Minecraft
 * version, and tells whether a file address lies under that same project on the download host.
 */
#include "skin_install/modrinth_hosts.hpp"

#include <fmt/format.h>

namespace skin_install {

namespace {

bool passes_unencoded(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!()*-._~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string query_pair(std::string_view key, std::string_view name) {
  // The filter value is a JSON array of one text, encoded whole: fabric becomes ["fabric"] and
  // then %5B%22fabric%22%5D.
  return percent_encode(key) + "=" + percent_encode(fmt::format("[\"{}\"]", name));
}

}  // namespace

std::string percent_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    // A plain char may be negative, which would make the shift below give a wrong index into kHex.
    const auto c = static_cast<unsigned char>(byte);
    if (passes_unencoded(c)) {
      out.push_back(byte);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string version_list_url(std::string_view loader, std::string_view minecraft_version) {
  return fmt::format("{}/v2/project/{}/version?{}&{}", kModrinthApiOrigin, kSkinLoaderProjectId,
                     query_pair("loaders", loader), query_pair("game_versions", minecraft_version));
}

bool is_skin_loader_file_url(std::string_view url) {
  const std::string prefix =
      fmt::format("{}/data/{}/versions/", kModrinthCdnOrigin, kSkinLoaderProjectId);
  // The prefix ends in a slash after the host and project, so neither can be lengthened.
  return url.starts_with(prefix) && url.find_first_of("?#@") == std::string_view::npos;
}

}  // namespace skin_install
