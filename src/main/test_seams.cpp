// Only the test build of the launcher is linked with this file: the shipped
// launcher reads no override from the environment.
#include <charconv>
#include <cstdlib>
#include <fstream>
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
