// Only the test build of the launcher is linked with this file: the shipped
// launcher reads no override from the environment.
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "main/launcher_entry.hpp"
#include "main/process_entry.hpp"

namespace {

main::StartupOptions test_options() {
  main::StartupOptions options;
  if (const char* port = std::getenv("TORVISH_TEST_PORT")) {
    const std::string_view text(port);
    std::from_chars(text.data(), text.data() + text.size(), options.port);
  }
  // The site at a test address: its CA file and curl's connect-to entries,
  // separated by blanks.
  if (const char* ca = std::getenv("TORVISH_TEST_SITE_CA")) options.site_http.extra_ca_file = ca;
  if (const char* redirects = std::getenv("TORVISH_TEST_SITE_CONNECT_TO")) {
    std::istringstream entries(redirects);
    for (std::string entry; entries >> entry;) options.site_http.connect_to.push_back(entry);
  }
  if (const char* script = std::getenv("TORVISH_TEST_PAGE_SCRIPT")) {
    std::ifstream file(script);
    options.page_script.assign(std::istreambuf_iterator<char>(file), {});
  }
  if (const char* log = std::getenv("TORVISH_TEST_MESSAGE_BOX_LOG")) {
    options.show_message_box = [path = std::string(log)](const platform::MessageBox& box) {
      std::ofstream(path, std::ios::app) << box.title << "\n" << box.text << "\n";
    };
  }
  return options;
}

}  // namespace

void run_test_launcher_process(int argc, char** argv) {
  main::run_process(argc, argv, test_options());
}
