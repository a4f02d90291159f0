#pragma once
// The maker's site as the tests need it, on the HTTPS test kit: accounts with
// e-mail confirmation and password recovery, sessions in the cv_session
// cookie, the account summary, the published current build, the catalog with
// each map's archive description, and the profile textures. Any route can be
// replaced by a scripted reply (a failing site, an odd status), and every
// request the launcher made can be looked at.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/site_client.hpp"
#include "storage/json.hpp"
#include "support/fake_https_server.hpp"

namespace test_support {

class FakeSite {
 public:
  // The code every confirmation and recovery "e-mail" carries.
  static constexpr std::string_view kCode = "123456";
  // What the site sends for a skin nobody uploaded, at /images/alex.png.
  static const std::string& default_skin();
  // A small valid PNG file whose text names `label`, to tell textures apart.
  static std::string png(std::string_view label);

  // A site reached at the launcher's two built-in origins: the host names
  // stay in every URL and only the connections come here.
  FakeSite();
  ~FakeSite();
  FakeSite(const FakeSite&) = delete;
  FakeSite& operator=(const FakeSite&) = delete;

  FakeHttpsServer& server() { return server_; }

  // The client settings that reach this site, trusting the test CA.
  cloud::SiteConfig client_config() const;
  // A site client whose health probe finds the built-in origin healthy.
  cloud::SiteClient client() const;

  // An account that can sign in at once; nickname match ignores ASCII case.
  void add_account(std::string nickname, std::string email, std::string password);
  // Opens a session as a sign-in would and returns its token.
  std::string open_session(std::string_view nickname);
  // The nickname of a live session.
  std::optional<std::string> session_nickname(std::string_view token) const;

  // The `build` member of /api/builds/current: a Published object, or null.
  void set_current_build(storage::JsonValue published);
  // A catalog entry (with at least `id`) for /api/maps, and the `build` of
  // /api/maps/<id>; a map added again replaces its entry and build.
  void add_map(storage::JsonValue entry, storage::JsonValue published);
  // The signed-in player's textures. Without a skin the site redirects to the
  // default skin; without a cape it answers 404.
  void set_skin(std::optional<std::string> png_bytes);
  void set_cape(std::optional<std::string> png_bytes);

  // Answers this route with `reply` from now on, whatever the site's state.
  void script(std::string method, std::string path, FakeReply reply);

  std::vector<RecordedRequest> requests_to(std::string_view path) const {
    return server_.requests_to(path);
  }

  struct State;

 private:
  void serve_accounts();
  void serve_content();

  std::shared_ptr<State> state_;
  FakeHttpsServer server_;
};

}  // namespace test_support
