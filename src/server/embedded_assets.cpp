#include "server/embedded_assets.hpp"

namespace server {

// A minimal stand-in document until the build compiles the web/ files in;
// then this file gives way to the generated one.
std::string_view embedded_site_page() {
  static constexpr std::string_view page =
      "<!doctype html>\n"
      "<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Torvish Launcher</title></head>"
      "<body></body></html>\n";
  return page;
}

}  // namespace server
