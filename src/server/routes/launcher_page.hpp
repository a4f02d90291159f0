#pragma once
// The launcher page as served: the embedded page with the launcher's version
// and the default map's id filled in.

#include <string>
#include <string_view>

namespace server {

// Every "__TORVISH_VERSION__" of the embedded launcher page replaced by the
// launcher's version and every "__TORVISH_DEFAULT_MAP__" by the default map's
// id; all other bytes as they are.
std::string render_launcher_page();

// The same for any page text (the embedded one is fixed at build time).
std::string fill_in_page(std::string_view page);

}  // namespace server
