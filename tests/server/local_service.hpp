#pragma once
// The local service as start-up runs it: an AppState over a fresh data
// folder, bound to a free port, served by the request loop on a thread of
// its own; and a raw client that speaks to it with the right Host, Origin
// and desktop token unless a test forges them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "cloud/site_client.hpp"
#include "server/state/app_state.hpp"
#include "support/manual_clock.hpp"
#include "support/raw_http.hpp"
#include "support/temp_dir.hpp"

namespace server_test {

struct ServiceOptions {
  bool managed = true;
  std::uint32_t memory_mb = 8192;
  std::optional<cloud::SiteClient> site;
  server::HttpServerOptions http;
  // Runs before the state is built, with the data folder (files to load).
  std::function<void(const std::filesystem::path& data_dir)> prepare;
  // The jobs' clients and file operations (fakes and failing calls).
  server::JobConfig jobs;

  ServiceOptions&& without_managed_folder() && {
    managed = false;
    return std::move(*this);
  }
  ServiceOptions&& with_site(cloud::SiteClient client) && {
    site = std::move(client);
    return std::move(*this);
  }
  ServiceOptions&& with_http(server::HttpServerOptions options) && {
    http = options;
    return std::move(*this);
  }
  ServiceOptions&& before_start(std::function<void(const std::filesystem::path&)> step) && {
    prepare = std::move(step);
    return std::move(*this);
  }
};

class LocalService {
 public:
  explicit LocalService(ServiceOptions options = {});
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  server::AppState& state() { return *state_; }
  const std::shared_ptr<server::AppState>& shared_state() const { return state_; }
  test_support::ManualClock& clock() { return clock_; }
  std::uint16_t port() const { return port_; }
  std::string host() const;    // 127.0.0.1:<port>
  std::string origin() const;  // http://127.0.0.1:<port>
  const std::string& desktop_token() const { return state_->desktop_token; }
  std::filesystem::path data_dir() const { return root_ / "data"; }
  std::filesystem::path managed_dir() const { return root_ / "managed"; }

  // The text of a POST with the right Host and Origin and a JSON body of its
  // true length (the body last); the second with the desktop token too.
  std::string post_text(std::string_view target, std::string_view json,
                        test_support::RawHeaders extra = {}) const;
  std::string desktop_post_text(std::string_view target, std::string_view json) const;

  // The request exactly as given.
  test_support::RawResponse send(std::string_view raw_request);
  // With the right Host.
  test_support::RawResponse get(std::string_view target, test_support::RawHeaders extra = {});
  // With the right Host and Origin and a JSON body of its true length.
  test_support::RawResponse post(std::string_view target, std::string_view json,
                                 test_support::RawHeaders extra = {});
  // The same with the desktop token.
  test_support::RawResponse desktop_get(std::string_view target,
                                        test_support::RawHeaders extra = {});
  test_support::RawResponse desktop_post(std::string_view target, std::string_view json,
                                         test_support::RawHeaders extra = {});

  // A Cookie header carrying this session token.
  static test_support::RawHeaders session(std::string_view token);
  // The token of the reply's Set-Cookie that keeps a session for 14 days, the
  // cookie checked for its whole form; empty when the reply sets no cookie.
  static std::string kept_session_token(const test_support::RawResponse& response);
  // Registers an account through the local account routes; its session token.
  std::string register_account(std::string_view credentials);

 private:
  test_support::TempDir root_;
  test_support::ManualClock clock_;
  std::shared_ptr<server::AppState> state_;
  std::uint16_t port_ = 0;
  std::optional<server::HttpServerStopper> stopper_;
  std::thread thread_;
};

// The status record once the job that claimed it has left its busy states,
// or as it is after a generous wait.
server::Activity settled_activity(const server::AppState& state);

}  // namespace server_test
