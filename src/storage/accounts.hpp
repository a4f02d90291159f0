#pragma once
// The local account store (accounts.json): accounts keyed by the lower-cased
// nickname with Argon2id password hashes, and sign-in sessions keyed by the
// SHA-256 of their token, so that the token itself is never stored.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/app_error.hpp"
#include "platform/system.hpp"
#include "storage/json_store.hpp"

namespace storage {

struct Account {
  std::string nickname;  // trimmed, as typed at registration
  std::string password_hash;
  bool operator==(const Account&) const = default;
};

constexpr auto members_of(std::type_identity<Account>) {
  return record_members<Account>("Account", required("nickname", &Account::nickname),
                                 required("password_hash", &Account::password_hash));
}

struct Session {
  std::string account;  // the key of the account
  std::uint64_t expires = 0;  // Unix seconds; live while now is earlier
  bool operator==(const Session&) const = default;
};

constexpr auto members_of(std::type_identity<Session>) {
  return record_members<Session>("Session", required("account", &Session::account),
                                 required("expires", &Session::expires));
}

struct Database {
  std::map<std::string, Account> accounts;
  std::map<std::string, Session> sessions;  // by SHA-256 hex of the token
  bool operator==(const Database&) const = default;
};

constexpr auto members_of(std::type_identity<Database>) {
  return record_members<Database>("Database", required("accounts", &Database::accounts),
                                  required("sessions", &Database::sessions));
}

// The body of a local sign-in or registration.
struct Credentials {
  std::string nickname;
  std::string password;
};

constexpr auto members_of(std::type_identity<Credentials>) {
  return record_members<Credentials>("Credentials", required("nickname", &Credentials::nickname),
                                     required("password", &Credentials::password));
}

template <>
struct JsonFile<Database> {
  static Result<Database> read(const JsonValue& value) {
    return read_with_members<Database>(value);
  }
  static Database missing() { return {}; }
  static Status write(const Database& database, PrettyWriter& writer) {
    return writer.write(to_ordered_json(database));
  }
};

inline constexpr char kAccountsFileName[] = "accounts.json";

inline constexpr std::uint64_t kSessionSeconds = 1'209'600;  // 14 days

enum class AccountAction { sign_in, registration };

struct OpenedSession {
  std::string nickname;  // as registered
  std::string token;     // for the browser's cookie only
};

// Registers or signs in and opens a session. The store is changed only on
// success, so a caller may work on a copy and keep its original on failure.
Result<OpenedSession> register_or_login(Database& database, Credentials credentials,
                                        AccountAction action,
                                        const platform::Clock& clock = platform::system_clock());

// Removes the session of `token`, if there is one.
void end_session(Database& database, std::string_view token);

// The nickname of the live session of `token`, if there is one.
std::optional<std::string> session_account(
    const Database& database, std::string_view token,
    const platform::Clock& clock = platform::system_clock());

// Changes the store the one safe way: a copy is changed and saved (owner-only,
// since it holds password hashes), and only a saved copy replaces `live`. Any
// failure leaves `live` and the file as they were. `change` returns a Result.
template <class Change>
auto change_and_save(Database& live, const std::filesystem::path& file, Change&& change)
    -> std::invoke_result_t<Change, Database&> {
  Database copy = live;
  auto result = std::forward<Change>(change)(copy);
  if (!result) return result;
  TRY(save_json_file(file, copy, platform::kSecretFileMode));
  live = std::move(copy);
  return result;
}

// The key a session of `token` is stored under.
std::string session_key(std::string_view token);

}  // namespace storage
