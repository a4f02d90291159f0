/*
 * Registers accounts, signs users in and resolves session tokens, all on a Database the caller
 * passes in; nothing here saves it. Accounts are keyed by the lower-case nickname, sessions by the
 * SHA-256 of their token. register_or_login does everything that can be refused before its first
 * change to the database, and session_account later follows token to session to account.
 */
#include "storage/accounts.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/digest.hpp"
#include "storage/ascii_case.hpp"
#include "storage/password_hash.hpp"
#include "storage/unicode_text.hpp"

namespace storage {

namespace {

constexpr std::size_t kTokenBytes = 32;

bool is_valid_nickname(std::string_view nickname) {
  // Size counts bytes, which equals characters here because only ASCII is accepted.
  return nickname.size() >= 3 && nickname.size() <= 16 &&
         std::ranges::all_of(nickname, [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_';
         });
}

bool is_valid_password(std::string_view password) {
  // Counts Unicode scalar values, not bytes: eight Cyrillic letters take 16 bytes in UTF-8 and
  // count as 8.
  const std::size_t length = count_scalar_values(password);
  return length >= 8 && length <= 128;
}

std::uint64_t unix_seconds(const platform::Clock& clock) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(clock.wall_now().time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which would become a huge number if cast.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // Compares by subtraction because a + b could wrap around first: with b = 10 and a five below
  // the maximum, the result is the maximum.
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

// Checks a registration and makes the new account.
Result<Account> new_account(const Database& database, std::string_view nickname,
                            std::string_view password, const std::string& key) {
  if (!is_valid_nickname(nickname)) {
    return fail("Ник должен содержать от 3 до 16 латинских букв, цифр или знаков подчёркивания.");
  }
  if (!is_valid_password(password)) return fail("Пароль должен содержать от 8 до 128 символов.");
  // The key is in lower case, so "Steve" and "steve" are the same nickname.
  if (database.accounts.contains(key)) return fail("Этот ник уже занят.");
  auto hash = hash_password(password);
  if (!hash) return fail("Не удалось сохранить пароль.");
  return Account{std::string(nickname), std::move(*hash)};
}

}  // namespace

std::string session_key(std::string_view token) {
  // Sessions are stored under this digest, so the database holds no usable token; the token itself
  // exists only in the returned OpenedSession.
  return platform::hex_digest(platform::DigestKind::sha256, token);
}

Result<OpenedSession> register_or_login(Database& database, Credentials credentials,
                                        AccountAction action, const platform::Clock& clock) {
  const std::string_view nickname = trim_white_space(credentials.nickname);
  const std::string key = ascii_lowercase(nickname);

  // Held back until the token exists: if random_hex fails, no account has been added and the
  // nickname stays free.
  std::optional<Account> registered;
  if (action == AccountAction::registration) {
    registered = TRY(new_account(database, nickname, credentials.password, key));
  } else {
    // One text for every cause, so that sign-in does not reveal which
    // nicknames exist.
    const auto found = database.accounts.find(key);
    if (found == database.accounts.end() ||
        !verify_password(credentials.password, found->second.password_hash)) {
      return fail("Неверный ник или пароль.");
    }
  }

  std::string token = TRY_CONTEXT("Не удалось открыть сессию.", platform::random_hex(kTokenBytes));

  if (registered) database.accounts.emplace(key, std::move(*registered));
  const std::uint64_t now = unix_seconds(clock);
  // Each successful registration or sign-in clears out expired sessions. Live ones stay, so an
  // account can have several at once.
  std::erase_if(database.sessions, [now](const auto& entry) { return entry.second.expires <= now; });
  database.sessions.insert_or_assign(session_key(token),
                                     Session{key, saturating_add(now, kSessionSeconds)});
  // Returns the spelling used at registration: signing in as "STEVE" gives "Steve".
  return OpenedSession{database.accounts.at(key).nickname, std::move(token)};
}

void end_session(Database& database, std::string_view token) {
  // Erasing an unknown or already ended token changes nothing.
  database.sessions.erase(session_key(token));
}

std::optional<std::string> session_account(const Database& database, std::string_view token,
                                           const platform::Clock& clock) {
  const auto session = database.sessions.find(session_key(token));
  // The expiry second itself no longer counts as valid, matching the `<=` of the clean-up in
  // register_or_login.
  if (session == database.sessions.end() || unix_seconds(clock) >= session->second.expires) {
    return std::nullopt;
  }
  const auto account = database.accounts.find(session->second.account);
  // A session may outlive its account's entry; it then counts as no session.
  if (account == database.accounts.end()) return std::nullopt;
  return account->second.nickname;
}

}  // namespace storage
