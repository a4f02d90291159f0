#include "server/routes/launcher_page.hpp"

#include "platform/version.hpp"
#include "server/routes/embedded_assets.hpp"

namespace server {

namespace {
constexpr std::string_view kVersionPlaceholder = "__TORVISH_VERSION__";
}  // namespace

std::string fill_in_version(std::string_view page) {
  std::string text;
  text.reserve(page.size());
  for (std::size_t found; (found = page.find(kVersionPlaceholder)) != std::string_view::npos;) {
    text.append(page.substr(0, found)).append(platform::kLauncherVersion);
    page.remove_prefix(found + kVersionPlaceholder.size());
  }
  text.append(page);
  return text;
}

std::string render_launcher_page() { return fill_in_version(embedded_launcher_page()); }

}  // namespace server
