/*
 * Builds the launcher page by copying the embedded text and swapping placeholders for their
 * values.
 */
#include "server/routes/launcher_page.hpp"

#include <initializer_list>
#include <utility>

#include "platform/version.hpp"
#include "server/jobs/default_map.hpp"
#include "server/routes/embedded_assets.hpp"

namespace server {

namespace {

// Every placeholder in one pass, left to right; inserted text is not searched.
std::string fill_in(std::string_view page,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string text;
  text.reserve(page.size());
  while (!page.empty()) {
    std::size_t first = std::string_view::npos;
    const std::pair<std::string_view, std::string_view>* found = nullptr;
    for (const auto& value : values) {
      const std::size_t at = page.find(value.first);
      // A placeholder that does not occur gives npos, which is never less than `first`, so `found`
      // stays null once none is left.
      if (at < first) {
        first = at;
        found = &value;
      }
    }
    if (found == nullptr) break;
    text.append(page.substr(0, first)).append(found->second);
    // The search goes on behind the placeholder in `page`, while values go into `text` only; that
    // is why inserted text is not searched and each round shortens the input.
    page.remove_prefix(first + found->first.size());
  }
  text.append(page);
  return text;
}

}  // namespace

std::string fill_in_page(std::string_view page) {
  return fill_in(page, {{"__TORVISH_VERSION__", platform::kLauncherVersion},
                        {"__TORVISH_DEFAULT_MAP__", kDefaultMapId}});
}

std::string render_launcher_page() { return fill_in_page(embedded_launcher_page()); }

}  // namespace server
