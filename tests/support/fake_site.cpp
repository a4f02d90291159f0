/*
 * Plays the site in memory: route handlers on a fake HTTPS server read and change one State, and
 * the test changes the same State through methods such as add_account and set_skin. Sign-up and
 * recovery both take two requests, the first handing out a challenge token and the second spending
 * it together with kCode. Signing in stores a session token and sends it in a cookie, which later
 * requests bring back to reach account data. One mutex guards the State. The constructor registers
 * the standing routes, while add_map adds one route per map.
 */
#include "support/fake_site.hpp"

#include <algorithm>

#include <map>
#include <mutex>
#include <stdexcept>

#include "platform/system.hpp"
#include "support/origin_address.hpp"
#include "support/test_ca.hpp"

namespace test_support {

namespace {

using storage::JsonValue;

// Includes the equals sign, so start plus its 11 characters lands on the first character of the
// token.
constexpr std::string_view kSessionCookie = "cv_session=";

// Changes A to Z only and leaves other bytes alone, so UTF-8 text outside ASCII still matches
// case-sensitively.
std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The body as JSON; anything else reads as an empty object.
JsonValue body_of(const RecordedRequest& request) {
  auto value = storage::parse_json(request.body);
  return value ? std::move(*value) : JsonValue::object();
}

// A missing member and one that is not a string both read as empty text, so handlers need no type
// checks: a login with {"nickname":5} simply looks up the empty nickname.
std::string text_member(const JsonValue& body, const char* name) {
  const auto member = body.find(name);
  return member != body.end() && member->is_string() ? member->get<std::string>() : "";
}

std::string cookie_token(const RecordedRequest& request) {
  const auto cookie = request.header("Cookie");
  if (!cookie) return "";
  const auto start = cookie->find(kSessionCookie);
  if (start == std::string::npos) return "";
  const auto value = start + kSessionCookie.size();
  // In "a=1; cv_session=ab12; b=2" the name starts at 5, the value at 16 and the semicolon is at
  // 20, which gives the 4 characters "ab12". When no semicolon follows, the huge count is cut to
  // the end of the header.
  return cookie->substr(value, cookie->find(';', value) - value);
}

FakeReply json_reply(int status, const JsonValue& value) {
  return FakeReply::json(status, storage::to_compact_json_lossy(value));
}

FakeReply error_reply(int status, std::string_view text) {
  return json_reply(status, {{"error", text}});
}

std::string new_token() {
  auto token = platform::random_hex(32);
  if (!token) throw std::runtime_error(token.error().whole());
  return *token;
}

}  // namespace

// Shared between the FakeSite and its route handlers. Accounts are added or replaced but never
// removed, so the account key stored in a session can be looked up with at() for as long as the
// session exists.
struct FakeSite::State {
  struct Account {
    std::string nickname;
    std::string email;
    std::string password;
  };
  struct Challenge {
    std::optional<Account> registration;  // else a password recovery
    std::string email;
  };

  // Guards all the members below. Handlers and FakeSite methods take it themselves; signed_in and
  // account_of do not, because their callers already hold it and a std::mutex can't be locked
  // twice by one thread.
  mutable std::mutex mutex;
  std::map<std::string, Account> accounts;  // by lower-cased nickname
  std::map<std::string, std::string> sessions;  // token → account key
  std::map<std::string, Challenge> challenges;
  // Stays JSON null until set_current_build, so a fresh site answers {"build":null}.
  JsonValue current_build = nullptr;
  JsonValue catalog = JsonValue::array();
  std::map<std::string, JsonValue> published_maps;
  // The textures belong to the site as a whole, not to an account: any signed-in player gets the
  // same ones.
  std::optional<std::string> skin;
  std::optional<std::string> cape;

  // Call with the lock held.
  FakeReply signed_in(const std::string& key) {
    const std::string token = new_token();
    sessions[token] = key;
    FakeReply reply = json_reply(200, {{"nickname", accounts.at(key).nickname}});
    // The client is told to keep the cookie for 14 days (14 × 86400 = 1209600 seconds). Nothing
    // here expires the token on that schedule; it stays in sessions until logout erases it.
    reply.headers.emplace_back("Set-Cookie", "cv_session=" + token +
                                                 "; Path=/; HttpOnly; Secure; SameSite=Lax; "
                                                 "Max-Age=1209600");
    return reply;
  }
  // Returns null when the request has no session cookie or its token is unknown. The pointer leads
  // into the accounts map, so use it only while the lock is held.
  const Account* account_of(const RecordedRequest& request) const {
    const auto session = sessions.find(cookie_token(request));
    return session == sessions.end() ? nullptr : &accounts.at(session->second);
  }
};

const std::string& FakeSite::default_skin() {
  static const std::string skin = png("alex");
  return skin;
}

std::string FakeSite::png(std::string_view label) {
  // The length 8 covers the PNG signature exactly; readable text follows, so two labels give
  // different bytes.
  return std::string("\x89PNG\r\n\x1a\n", 8) + "fake texture: " + std::string(label);
}

// state_ must be set before serve_accounts and serve_content run, since both copy the pointer into
// their handlers. Later changes to the State then show in the next reply without registering a
// route again.
FakeSite::FakeSite()
    : state_(std::make_shared<State>()),
      server_({host_of(cloud::kBuiltInSiteOrigin).host,
               host_of(cloud::kBuiltInFallbackOrigin).host}) {
  server_.serve("GET", "/health", FakeReply::json(200, R"({"status":"ok"})"));
  serve_accounts();
  serve_content();
}

FakeSite::~FakeSite() = default;

cloud::SiteConfig FakeSite::client_config() const {
  cloud::SiteConfig config;
  config.http.extra_ca_file = TestCa::shared().certificate_file();
  // Both origins are redirected to the same server, so a client that falls back to the second one
  // still meets the same accounts and content.
  for (const std::string_view origin : {cloud::kBuiltInSiteOrigin, cloud::kBuiltInFallbackOrigin}) {
    const HostAndPort address = host_of(origin);
    config.http.connect_to.push_back(server_.connect_to(address.host, address.port));
  }
  return config;
}

cloud::SiteClient FakeSite::client() const {
  auto client = cloud::site_config_new(client_config());
  if (!client) throw std::runtime_error(client.error().whole());
  return std::move(*client);
}

void FakeSite::serve_accounts() {
  // The handlers capture this copy of the shared pointer rather than the FakeSite, so the State
  // lives as long as any handler that uses it.
  auto state = state_;
  server_.serve("POST", "/api/login", [state](const RecordedRequest& request) {
    const JsonValue body = body_of(request);
    std::lock_guard lock(state->mutex);
    const auto account = state->accounts.find(lower_ascii(text_member(body, "nickname")));
    // An unknown nickname and a wrong password get the same reply, so a test can't tell them apart
    // by status or text.
    if (account == state->accounts.end() ||
        account->second.password != text_member(body, "password")) {
      return error_reply(401, "Неверный ник или пароль.");
    }
    return state->signed_in(account->first);
  });
  server_.serve("POST", "/api/register", [state](const RecordedRequest& request) {
    const JsonValue body = body_of(request);
    State::Account account{text_member(body, "nickname"), text_member(body, "email"),
                           text_member(body, "password")};
    std::lock_guard lock(state->mutex);
    if (state->accounts.contains(lower_ascii(account.nickname))) {
      return error_reply(409, "Этот ник уже занят.");
    }
    const std::string challenge = new_token();
    // No account exists yet: the data waits in the challenge until the verify route moves it to
    // accounts. A filled registration also marks the challenge as a sign-up.
    state->challenges[challenge] = {account, account.email};
    return json_reply(200, {{"challenge", challenge}});
  });
  server_.serve("POST", "/api/register/verify", [state](const RecordedRequest& request) {
    const JsonValue body = body_of(request);
    std::lock_guard lock(state->mutex);
    const auto challenge = state->challenges.find(text_member(body, "challenge"));
    // A recovery challenge is refused here because it has no registration. A wrong code leaves the
    // challenge in place, so the right code still works afterwards.
    if (challenge == state->challenges.end() || !challenge->second.registration ||
        text_member(body, "code") != kCode) {
      return error_reply(400, "Неверный код.");
    }
    // Copied out first, because erasing the challenge destroys the registration it holds.
    const State::Account account = *challenge->second.registration;
    state->challenges.erase(challenge);
    const std::string key = lower_ascii(account.nickname);
    state->accounts[key] = account;
    return state->signed_in(key);
  });
  server_.serve("POST", "/api/password/forgot", [state](const RecordedRequest& request) {
    const std::string email = text_member(body_of(request), "email");
    std::lock_guard lock(state->mutex);
    const std::string challenge = new_token();
    // The address is not checked against the accounts, so an unknown one gets a challenge too. The
    // empty registration marks it as a recovery.
    state->challenges[challenge] = {std::nullopt, email};
    return json_reply(200, {{"challenge", challenge}});
  });
  server_.serve("POST", "/api/password/reset", [state](const RecordedRequest& request) {
    const JsonValue body = body_of(request);
    std::lock_guard lock(state->mutex);
    const auto challenge = state->challenges.find(text_member(body, "challenge"));
    // The mirror of the verify route: a challenge that carries a registration can't be spent on a
    // password reset.
    if (challenge == state->challenges.end() || challenge->second.registration ||
        text_member(body, "code") != kCode) {
      return error_reply(400, "Неверный код.");
    }
    // Accounts are keyed by nickname, so several may share an address, and each of them gets the
    // new password. If none matches, the reply still reports success. Open sessions are left as
    // they are.
    for (auto& [key, account] : state->accounts) {
      if (account.email == challenge->second.email) {
        account.password = text_member(body, "password");
      }
    }
    // Erased only after the loop, which reads the address from the challenge.
    state->challenges.erase(challenge);
    return json_reply(200, {{"reset", true}});
  });
  server_.serve("POST", "/api/logout", [state](const RecordedRequest& request) {
    std::lock_guard lock(state->mutex);
    // Erasing an unknown or missing token does nothing, so logging out without a session also gets
    // 200. Max-Age=0 below makes the client drop its cookie.
    state->sessions.erase(cookie_token(request));
    FakeReply reply = json_reply(200, JsonValue::object());
    reply.headers.emplace_back("Set-Cookie", "cv_session=; Path=/; Max-Age=0");
    return reply;
  });
  server_.serve("GET", "/api/session", [state](const RecordedRequest& request) {
    std::lock_guard lock(state->mutex);
    const State::Account* account = state->account_of(request);
    // Being signed out is not an error on this route: the status stays 200 and nickname is null,
    // whereas the summary route answers 401.
    return json_reply(200, {{"nickname", account ? JsonValue(account->nickname) : JsonValue()}});
  });
  server_.serve("GET", "/api/account/summary", [state](const RecordedRequest& request) {
    std::lock_guard lock(state->mutex);
    const State::Account* account = state->account_of(request);
    if (!account) return error_reply(401, "Войдите в профиль.");
    // Only the nickname and the cape flag follow the State; the model and both times are the same
    // for every account.
    return json_reply(200, {{"nickname", account->nickname},
                            {"cape", state->cape.has_value()},
                            {"model", "default"},
                            {"registeredAt", 1767225600},
                            {"lastLoginAt", 1767312000}});
  });
}

void FakeSite::serve_content() {
  auto state = state_;
  server_.serve("GET", "/api/builds/current", [state](const RecordedRequest&) {
    std::lock_guard lock(state->mutex);
    return json_reply(200, {{"build", state->current_build}});
  });
  server_.serve("GET", "/api/maps", [state](const RecordedRequest&) {
    std::lock_guard lock(state->mutex);
    return json_reply(200, {{"maps", state->catalog}});
  });
  server_.serve("GET", "/api/profile/skin.png", [state](const RecordedRequest& request) {
    std::lock_guard lock(state->mutex);
    if (!state->account_of(request)) return error_reply(401, "Войдите в профиль.");
    // The session check comes first, so only a signed-in player is redirected. The target route,
    // registered at the end of this method, needs no session.
    if (!state->skin) return FakeReply::redirect(302, "/images/alex.png");
    return FakeReply::bytes(*state->skin, "image/png");
  });
  server_.serve("GET", "/api/profile/cape.png", [state](const RecordedRequest& request) {
    std::lock_guard lock(state->mutex);
    if (!state->account_of(request)) return error_reply(401, "Войдите в профиль.");
    if (!state->cape) return error_reply(404, "Плаща нет.");
    return FakeReply::bytes(*state->cape, "image/png");
  });
  server_.serve("GET", "/images/alex.png", FakeReply::bytes(default_skin(), "image/png"));
}

void FakeSite::add_account(std::string nickname, std::string email, std::string password) {
  std::lock_guard lock(state_->mutex);
  // The key is made before nickname is moved from. Adding the same name in another case, such as
  // "Alex" after "alex", replaces the account, and its open sessions then lead to the new one.
  const std::string key = lower_ascii(nickname);
  state_->accounts[key] = {std::move(nickname), std::move(email), std::move(password)};
}

// Throws for an unknown nickname, so no session ever points at a missing account. Send the token
// as the cv_session cookie to act as that player.
std::string FakeSite::open_session(std::string_view nickname) {
  std::lock_guard lock(state_->mutex);
  const std::string key = lower_ascii(nickname);
  if (!state_->accounts.contains(key)) throw std::runtime_error("no such account");
  const std::string token = new_token();
  state_->sessions[token] = key;
  return token;
}

std::optional<std::string> FakeSite::session_nickname(std::string_view token) const {
  std::lock_guard lock(state_->mutex);
  const auto session = state_->sessions.find(std::string(token));
  if (session == state_->sessions.end()) return std::nullopt;
  return state_->accounts.at(session->second).nickname;
}

void FakeSite::set_current_build(storage::JsonValue published) {
  std::lock_guard lock(state_->mutex);
  state_->current_build = std::move(published);
}

void FakeSite::add_map(storage::JsonValue entry, storage::JsonValue published) {
  // Read before entry is moved into the catalog, as the route below needs it too. An entry without
  // a string id throws here, before anything changes.
  const std::string id = entry.at("id").get<std::string>();
  {
    // The inner block releases the lock before server_.serve is called, so the two are never
    // nested here.
    std::lock_guard lock(state_->mutex);
    // A map published again replaces its entry.
    auto& catalog = state_->catalog;
    const auto same = std::find_if(catalog.begin(), catalog.end(), [&](const JsonValue& listed) {
      // The is_object test has to come first, because value() throws on JSON that is not an
      // object.
      return listed.is_object() && listed.value("id", std::string()) == id;
    });
    if (same != catalog.end()) {
      *same = std::move(entry);
    } else {
      catalog.push_back(std::move(entry));
    }
  }
  // This reply is fixed when the map is added and does not read the State, unlike the catalog
  // route.
  server_.serve("GET", "/api/maps/" + id,
                json_reply(200, {{"build", std::move(published)}}));
}

void FakeSite::set_skin(std::optional<std::string> png_bytes) {
  std::lock_guard lock(state_->mutex);
  state_->skin = std::move(png_bytes);
}

void FakeSite::set_cape(std::optional<std::string> png_bytes) {
  std::lock_guard lock(state_->mutex);
  state_->cape = std::move(png_bytes);
}

void FakeSite::script(std::string method, std::string path, FakeReply reply) {
  server_.serve(std::move(method), std::move(path), std::move(reply));
}

}  // namespace test_support
