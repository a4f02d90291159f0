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
  // Releases signed with the test key, fetched from a fake site over a test CA.
  options.update.public_key = TORVISH_TEST_UPDATE_PUBLIC_KEY "\r\n";
  if (const char* ca_file = std::getenv("TORVISH_TEST_CA_FILE")) {
    options.update.http.extra_ca_file = ca_file;
  }
  if (const char* connect_to = std::getenv("TORVISH_TEST_CONNECT_TO")) {
    options.update.http.connect_to = {connect_to};
  }
  return options;
}

}  // namespace

void run_test_launcher_process(int argc, char** argv) {
  main::run_process(argc, argv, test_options());
}
