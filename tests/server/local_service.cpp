/*
 * Runs a real service for a test and talks to it over its port. The constructor builds the state
 * and the server, moves the server into a thread and keeps the port, the stopper and a share of
 * the state; the destructor stops the loop and joins. The request helpers are layered:
 * desktop_get() and desktop_post() add the token to get() and post(), which add the usual headers
 * and end in send(), which passes the text on unchanged. settled_activity() reads the state
 * directly instead of asking over HTTP.
 */
#include "local_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "server/routes/request_loop.hpp"

namespace server_test {

using test_support::RawHeaders;
using test_support::RawResponse;

LocalService::LocalService(ServiceOptions options) {
  if (options.prepare) {
    // The root is a fresh temporary folder without a data folder in it, so one is made before
    // prepare writes there.
    std::filesystem::create_directories(data_dir());
    options.prepare(data_dir());
  }
  server::AppStateConfig config;
  config.data_dir = server::DataFolder{data_dir()};
  // Port 0 lets the system pick a free port; the chosen one is read back from the server below.
  config.port = 0;
  config.http = options.http;
  if (options.managed) config.managed_dir = managed_dir();
  config.site = std::move(options.site);
  config.jobs = std::move(options.jobs);
  config.clock = &clock_;
  // A fixed figure replaces the machine's own, so memory limits do not depend on where the tests
  // run: 8192 MB becomes 8192 * 1024 = 8388608 KiB. The value is captured by copy because options
  // is gone once the constructor returns.
  config.measure_memory = [memory = options.memory_mb] {
    platform::MemoryFigures figures;
    figures.installed_kib = std::uint64_t{memory} * 1024;
    return figures;
  };
  auto started = server::AppState::create(std::move(config));
  // A constructor has no result to return, so a failed start throws. The destructor does not run
  // then, which is right, as there is no stopper or thread yet.
  if (!started) throw std::runtime_error(started.error().whole());
  state_ = started->state;
  // The port and the stopper must be taken before the server is moved into the thread.
  port_ = started->server.port();
  stopper_ = started->server.stopper();
  thread_ = std::thread(server::server_thread_main, std::move(started->server), state_);
}

LocalService::~LocalService() {
  // Stopping comes first, or join() would wait on a loop that has not been told to end. The join
  // in turn comes before the members go away, among them the clock that the state points to.
  stopper_->stop();
  thread_.join();
}

std::string LocalService::host() const { return "127.0.0.1:" + std::to_string(port_); }
std::string LocalService::origin() const { return "http://" + host(); }

RawResponse LocalService::send(std::string_view raw_request) {
  return test_support::exchange(port_, raw_request);
}

RawResponse LocalService::get(std::string_view target, RawHeaders extra) {
  RawHeaders headers = {{"Host", host()}};
  // Extras are appended and replace nothing: another Host given here would be sent as a second
  // Host header, so forging one takes send().
  headers.insert(headers.end(), extra.begin(), extra.end());
  return send(test_support::request_text("GET", target, headers));
}

std::string LocalService::post_text(std::string_view target, std::string_view json,
                                    RawHeaders extra) const {
  RawHeaders headers = {{"Host", host()},
                        {"Origin", origin()},
                        {"Content-Type", "application/json"},
                        {"Content-Length", std::to_string(json.size())}};
  headers.insert(headers.end(), extra.begin(), extra.end());
  return test_support::request_text("POST", target, headers, json);
}

std::string LocalService::desktop_post_text(std::string_view target, std::string_view json) const {
  return post_text(target, json, {{"X-Corvantis", desktop_token()}});
}

RawResponse LocalService::post(std::string_view target, std::string_view json, RawHeaders extra) {
  return send(post_text(target, json, std::move(extra)));
}

RawResponse LocalService::desktop_get(std::string_view target, RawHeaders extra) {
  extra.emplace_back("X-Corvantis", desktop_token());
  return get(target, std::move(extra));
}

RawResponse LocalService::desktop_post(std::string_view target, std::string_view json,
                                       RawHeaders extra) {
  extra.emplace_back("X-Corvantis", desktop_token());
  return post(target, json, std::move(extra));
}

RawHeaders LocalService::session(std::string_view token) {
  return {{"Cookie", "cv_session=" + std::string(token)}};
}

std::string LocalService::kept_session_token(const RawResponse& response) {
  const auto cookie = response.header("Set-Cookie");
  if (!cookie) return "";
  const std::string prefix = "cv_session=";
  // 1209600 seconds are the 14 days: 14 * 86400.
  const std::string suffix = "; Path=/; HttpOnly; SameSite=Strict; Max-Age=1209600";
  EXPECT_TRUE(cookie->starts_with(prefix) && cookie->ends_with(suffix)) << *cookie;
  return cookie->substr(prefix.size(), cookie->size() - prefix.size() - suffix.size());
}

std::string LocalService::register_account(std::string_view credentials) {
  const RawResponse response = post("/api/register", credentials);
  EXPECT_EQ(response.status, 200) << response.body;
  return kept_session_token(response);
}

server::Activity settled_activity(const server::AppState& state) {
  // Up to 3000 looks 10 ms apart, so at least 30 seconds of real time, whatever the service's
  // manual clock says. Running out is no failure here: the snapshot returned may still be busy,
  // and the caller's own check has to catch that.
  for (int i = 0; i < 3000; ++i) {
    const server::Activity now = state.activity.snapshot();
    if (!server::is_busy_state(now.state)) return now;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return state.activity.snapshot();
}

}  // namespace server_test
