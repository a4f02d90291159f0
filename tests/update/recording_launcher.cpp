// Stands in for an installed launcher in the helper's tests: started with
// "--wait" it runs until it is killed (a minute at most); started any other
// way it writes its arguments, one a line, to its own path plus ".args".
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  if (arguments.size() > 1 && arguments[1] == "--wait") {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 0;
  }
  std::ofstream out(arguments[0] + ".args");
  for (std::size_t i = 1; i < arguments.size(); ++i) out << arguments[i] << "\n";
  return 0;
}
