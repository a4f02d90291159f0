#pragma once
// The front-end files compiled into the executable. Each accessor returns
// bytes that live as long as the program.

#include <string_view>

namespace server {

// The page served for "/", "/login" and "/register".
std::string_view embedded_site_page();

}  // namespace server
