/*
 * Finds embedded files by name and decides which of them a GET may fetch directly.
 * find_static_asset strips the leading slash, asks asset_content_type for a type and only then
 * looks the name up with embedded_file. The page accessors skip the type check, which is how the
 * two HTML pages are reached.
 */
#include "server/routes/embedded_assets.hpp"

#include <algorithm>
#include <array>

#include "server/routes/embedded_files.hpp"

namespace server {

namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view content_type;
};

// The kinds of file the pages load. A file of any other kind, the two pages
// among them, is not served as it is.
constexpr std::array kContentTypes = {
    ExtensionType{".js", "text/javascript; charset=utf-8"},
    ExtensionType{".css", "text/css; charset=utf-8"},
    ExtensionType{".svg", "image/svg+xml"},
    ExtensionType{".ico", "image/x-icon"},
    ExtensionType{".png", "image/png"},
    ExtensionType{".jpg", "image/jpeg"},
    ExtensionType{".webp", "image/webp"},
};

// From the last "." of the last path segment on; empty without one.
std::string_view extension_of(std::string_view name) {
  const std::size_t segment = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "a.b/c" has its dot at 1 and its slash at 3,
  // so it has no extension.
  if (dot == std::string_view::npos || (segment != std::string_view::npos && dot < segment)) return {};
  return name.substr(dot);
}

}  // namespace

std::optional<std::string_view> embedded_file(std::string_view name) {
  const auto files = embedded_files();
  // The binary search relies on embedded_files being sorted by name. It yields the first name not
  // less than the wanted one, so equality is still checked.
  const auto found = std::ranges::lower_bound(files, name, {}, &EmbeddedFile::name);
  if (found == files.end() || found->name != name) return std::nullopt;
  return found->bytes;
}

std::string_view embedded_site_page() { return embedded_file("site.html").value_or(""); }

std::string_view embedded_launcher_page() { return embedded_file("launcher.html").value_or(""); }

std::optional<std::string_view> asset_content_type(std::string_view name) {
  const std::string_view extension = extension_of(name);
  for (const auto& type : kContentTypes) {
    if (type.extension == extension) return type.content_type;
  }
  return std::nullopt;
}

std::optional<StaticAsset> find_static_asset(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  const std::string_view name = path.substr(1);
  const auto content_type = asset_content_type(name);
  // "/launcher.html" stops here although the file is embedded, because ".html" has no row in
  // kContentTypes.
  if (!content_type) return std::nullopt;
  const auto bytes = embedded_file(name);
  if (!bytes) return std::nullopt;
  return StaticAsset{*content_type, *bytes};
}

}  // namespace server
