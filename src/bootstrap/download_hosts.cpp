/*
 * Splits the address by plain text into scheme, host and path, and refuses it at the first part
 * that does not fit.
 */
#include "bootstrap/download_hosts.hpp"

#include <algorithm>

namespace bootstrap {

bool is_allowed_download_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) return false;
  const std::string_view rest = url.substr(scheme.size());
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  // A port or user name stays in this text and so matches no entry.
  const std::string_view host = rest.substr(0, slash);
  if (std::ranges::find(kAllowedDownloadHosts, host) == kAllowedDownloadHosts.end()) return false;
  return rest.substr(slash + 1).find_first_of("#?@\\") == std::string_view::npos;
}

}  // namespace bootstrap
