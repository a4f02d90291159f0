/*
 * Prepares the environment for a launcher, runs it as a child process and collects its output and
 * message boxes. Settings travel through environment variables of the test process, which the
 * child inherits, so they must be made before start() and the latest LauncherHome built decides
 * them. The page inside the launcher reports back through requests to the fake site, which the
 * step functions read and poll.
 */
#include "main/launcher_program.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "storage/json.hpp"

namespace main_test {

namespace fs = std::filesystem;

fs::path test_build_program() { return TORVISH_LAUNCHER_TEST_BUILD; }
fs::path shipped_program() { return TORVISH_LAUNCHER; }

LauncherHome::LauncherHome(int port, bool display) {
  fs::create_directories(home());
  setenv("HOME", home().c_str(), 1);
  setenv("LOCALAPPDATA", (dir_ / "local").c_str(), 1);
  use_port(port);
  setenv("TORVISH_TEST_MESSAGE_BOX_LOG", (dir_ / "boxes").c_str(), 1);
  // A test that ran earlier in this process may have set these; without the reset its site or page
  // script would reach this launcher too.
  for (const char* seam : {"TORVISH_TEST_SITE_CA", "TORVISH_TEST_SITE_CONNECT_TO",
                           "TORVISH_TEST_PAGE_SCRIPT"}) {
    unsetenv(seam);
  }
  if (!display) unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

void LauncherHome::use_port(int port) const {
  setenv("TORVISH_TEST_PORT", std::to_string(port).c_str(), 1);
}

std::string LauncherHome::message_boxes() const {
  // No file means no box has been logged, which is a normal result and reads as empty text.
  return fs::exists(dir_ / "boxes") ? test_support::read_file(dir_ / "boxes") : "";
}

void LauncherHome::use_site(const test_support::FakeSite& site) const {
  const cloud::SiteConfig config = site.client_config();
  std::string redirects;
  // Joins the entries into one variable, with a space after each one, the last included.
  for (const auto& entry : config.http.connect_to) redirects += entry + " ";
  setenv("TORVISH_TEST_SITE_CA", config.http.extra_ca_file.c_str(), 1);
  setenv("TORVISH_TEST_SITE_CONNECT_TO", redirects.c_str(), 1);
}

void LauncherHome::set_page_script(const std::string& script) const {
  test_support::write_file(dir_ / "page-script.js", script);
  setenv("TORVISH_TEST_PAGE_SCRIPT", (dir_ / "page-script.js").c_str(), 1);
}

platform::ChildProcess LauncherHome::start(const fs::path& program,
                                           std::vector<std::string> arguments) const {
  // Truncating here makes output() show the latest start only; the box log is not cleared between
  // starts.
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
  // Both files are read after wait() has returned, so they hold what the launcher wrote up to its
  // end.
  return {*status, output(), message_boxes()};
}

std::string page_driver(const std::string& nickname, const std::string& password,
                        const std::vector<std::string>& views, int dwell_ms, bool sign_out) {
  const storage::JsonValue drive = {{"nickname", nickname},
                                    {"password", password},
                                    {"views", views},
                                    {"dwellMs", dwell_ms},
                                    {"signOut", sign_out}};
  // The settings become a constant ahead of the driver's own text, so the driver finds DRIVE
  // already defined when it runs.
  return "const DRIVE = " + storage::to_compact_json_lossy(drive) + ";\n" +
         test_support::read_file(TORVISH_PAGE_DRIVER);
}

std::vector<std::string> announced_steps(const test_support::FakeSite& site) {
  std::vector<std::string> steps;
  // A step arrives as the "email" field of a password reset request. Bodies that do not parse, are
  // no object or hold no string there are skipped, so indexes count steps, not requests.
  for (const auto& request : site.requests_to("/api/password/forgot")) {
    auto body = storage::parse_json(request.body);
    if (!body || !body->is_object() || !body->contains("email")) continue;
    const auto& email = (*body)["email"];
    if (email.is_string()) steps.push_back(email.get<std::string>());
  }
  return steps;
}

// Polls every 50 ms and rereads the whole list each time. With `from` 3, steps 0 to 2 of earlier
// runs are ignored, so an old "done" cannot end the wait; with `seconds` 0 it gives nothing
// without looking.
std::optional<std::string> wait_for_step(const test_support::FakeSite& site,
                                         std::string_view prefix, int seconds,
                                         std::size_t from) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const auto steps = announced_steps(site);
    for (std::size_t i = from; i < steps.size(); ++i) {
      if (steps[i].starts_with(prefix)) return steps[i];
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

int free_local_port() {
  httplib::Server probe;
  // The system picks the port. It is free again on return, so another process could take it before
  // the launcher binds it.
  const int port = probe.bind_to_any_port("127.0.0.1");
  // The server lets its socket go only when it stops listening.
  std::thread listening([&probe] { probe.listen_after_bind(); });
  while (!probe.is_running()) std::this_thread::yield();
  // Comes after the wait for is_running(), so that it stops a server that is really listening and
  // join() can return.
  probe.stop();
  listening.join();
  return port;
}

}  // namespace main_test
