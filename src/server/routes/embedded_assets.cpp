#include "server/routes/embedded_assets.hpp"

#include <algorithm>
#include <array>

#include "server/routes/embedded_files.hpp"

namespace server {

namespace {

struct AssetRoute {
  std::string_view path;
  std::string_view content_type;
  std::string_view file;  // name under web/
};

constexpr std::string_view kScript = "text/javascript; charset=utf-8";
constexpr std::string_view kStyles = "text/css; charset=utf-8";
constexpr std::string_view kWebp = "image/webp";

constexpr std::array kAssetRoutes = {
    AssetRoute{"/app.js", kScript, "app.js"},
    AssetRoute{"/player-preview.js", kScript, "player-preview.js"},
    AssetRoute{"/app.css", kStyles, "app.css"},
    AssetRoute{"/site.css", kStyles, "site.css"},
    AssetRoute{"/site-mark.svg", "image/svg+xml", "site-mark.svg"},
    AssetRoute{"/favicon.ico", "image/x-icon", "favicon.ico"},
    AssetRoute{"/torvish-icon.png", "image/png", "torvish-icon.png"},
    AssetRoute{"/corvantis.jpg", "image/jpeg", "corvantis.jpg"},
    AssetRoute{"/river-keeper.webp", kWebp, "river-keeper.webp"},
    AssetRoute{"/garden-keeper.webp", kWebp, "garden-keeper.webp"},
    AssetRoute{"/site-mountains.webp", kWebp, "site-mountains.webp"},
};

}  // namespace

std::optional<std::string_view> embedded_file(std::string_view name) {
  const auto files = embedded_files();
  const auto found = std::ranges::lower_bound(files, name, {}, &EmbeddedFile::name);
  if (found == files.end() || found->name != name) return std::nullopt;
  return found->bytes;
}

std::string_view embedded_site_page() { return embedded_file("site.html").value_or(""); }

std::string_view embedded_launcher_page() { return embedded_file("launcher.html").value_or(""); }

std::optional<StaticAsset> find_static_asset(std::string_view path) {
  for (const auto& route : kAssetRoutes) {
    if (route.path == path) {
      return StaticAsset{route.content_type, embedded_file(route.file).value_or("")};
    }
  }
  return std::nullopt;
}

}  // namespace server
