#include "main/launcher_program.hpp"

#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

namespace main_test {

namespace fs = std::filesystem;

fs::path test_build_program() { return TORVISH_LAUNCHER_TEST_BUILD; }
fs::path shipped_program() { return TORVISH_LAUNCHER; }

LauncherHome::LauncherHome(int port, bool display) {
  fs::create_directories(home());
  setenv("HOME", home().c_str(), 1);
  setenv("LOCALAPPDATA", (dir_ / "local").c_str(), 1);
  setenv("TORVISH_TEST_PORT", std::to_string(port).c_str(), 1);
  setenv("TORVISH_TEST_MESSAGE_BOX_LOG", (dir_ / "boxes").c_str(), 1);
  if (!display) unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

std::string LauncherHome::message_boxes() const {
  return fs::exists(dir_ / "boxes") ? test_support::read_file(dir_ / "boxes") : "";
}

platform::ChildProcess LauncherHome::start(const fs::path& program,
                                           std::vector<std::string> arguments) const {
  auto output = platform::OpenFile::create_or_truncate(dir_ / "output");
  EXPECT_TRUE(output);
  platform::ProcessOptions options{.program = program,
                                   .arguments = std::move(arguments),
                                   .working_folder = home(),
                                   .output = &*output};
  auto child = platform::ChildProcess::start(options);
  if (!child) ADD_FAILURE() << child.error().whole();
  return std::move(*child);
}

std::string LauncherHome::output() const { return test_support::read_file(dir_ / "output"); }

LauncherHome::Run LauncherHome::run(const fs::path& program,
                                    std::vector<std::string> arguments) const {
  auto child = start(program, std::move(arguments));
  auto status = child.wait();
  EXPECT_TRUE(status);
  return {*status, output(), message_boxes()};
}

int free_local_port() {
  httplib::Server probe;
  const int port = probe.bind_to_any_port("127.0.0.1");
  // The server lets its socket go only when it stops listening.
  std::thread listening([&probe] { probe.listen_after_bind(); });
  while (!probe.is_running()) std::this_thread::yield();
  probe.stop();
  listening.join();
  return port;
}

}  // namespace main_test
