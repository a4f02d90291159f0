#pragma once
// The front-end files compiled into the executable and the GET routes that
// serve them. Each accessor returns bytes that live as long as the program.

#include <optional>
#include <string_view>

namespace server {

// The page served for "/", "/login" and "/register".
std::string_view embedded_site_page();
// The launcher page before its version placeholder is filled in.
std::string_view embedded_launcher_page();

struct StaticAsset {
  std::string_view content_type;
  std::string_view bytes;
};

// The content type a file of that name is served with, from its extension;
// none for a kind of file that is not served as it is.
std::optional<std::string_view> asset_content_type(std::string_view name);

// The embedded file served as it is for a GET of `path`: "/" and the file's
// name under web/, of a kind with a content type (the two pages are not here).
std::optional<StaticAsset> find_static_asset(std::string_view path);

}  // namespace server
