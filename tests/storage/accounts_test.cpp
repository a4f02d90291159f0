/*
 * Checks registration, sign-in, sessions and the JSON file that keeps them. Most tests work on a
 * Database in memory: registering or signing in adds a session and returns a nickname with a
 * token, and session_account() turns that token back into a nickname by way of the session and its
 * account. Tests of expiry pass a manual clock, as the moment of the call decides what is valid.
 * The file tests save and load whole databases or feed in broken text, and the last one joins both
 * halves through change_and_save().
 */
#include "storage/accounts.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/digest.hpp"
#include "support/golden.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using storage::AccountAction;
using storage::Credentials;
using storage::Database;
using test_support::ManualClock;
using test_support::read_file;
using test_support::TempDir;

// These texts are compared in full, so a change of wording in the storage code has to be repeated
// here.
constexpr const char* kWrongCredentials = "Неверный ник или пароль.";
constexpr const char* kBadNickname =
    "Ник должен содержать от 3 до 16 латинских букв, цифр или знаков подчёркивания.";
constexpr const char* kBadPassword = "Пароль должен содержать от 8 до 128 символов.";
constexpr const char* kTaken = "Этот ник уже занят.";

// Returns the result of register_or_login unchanged: either an error or the opened session with
// its token and nickname. The real clock is used unless a test needs to control expiry.
auto register_account(Database& db, std::string nickname, std::string password,
                      const platform::Clock& clock = platform::system_clock()) {
  return storage::register_or_login(db, Credentials{std::move(nickname), std::move(password)},
                                    AccountAction::registration, clock);
}

auto sign_in(Database& db, std::string nickname, std::string password,
             const platform::Clock& clock = platform::system_clock()) {
  return storage::register_or_login(db, Credentials{std::move(nickname), std::move(password)},
                                    AccountAction::sign_in, clock);
}

// Repeats a whole piece rather than a char, because a Cyrillic letter takes two bytes in UTF-8:
// repeat("я", 128) gives 128 characters in 256 bytes.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(LocalAccounts, RegistrationChecksNicknameThenPasswordThenTakenKey) {
  struct Case {
    std::string nickname;
    std::string password;
    const char* error;  // nullptr: accepted
  };
  // The rows run in order against one database: "ABC" is taken only because the first row
  // registered "abc". Lengths are tried at both edges, 2, 3, 16 and 17 for nicknames and 7, 8, 128
  // and 129 for passwords. The Cyrillic passwords show that characters are counted: 128 letters
  // pass although they fill 256 bytes.
  const Case cases[] = {
      {"abc", "password", nullptr},
      {repeat("a", 16), "password", nullptr},
      {"ab", "password", kBadNickname},
      {repeat("b", 17), "password", kBadNickname},
      {"Стив", "password", kBadNickname},
      {"steve-1", "password", kBadNickname},
      {"ste ve", "password", kBadNickname},
      {"   ", "short", kBadNickname},  // the nickname is checked first
      {"cyrillic_pw", "пароьпар", nullptr},
      {"blanks_pw", "        ", nullptr},  // passwords are not trimmed
      {"seven", "1234567", kBadPassword},
      {"long_pw", repeat("x", 129), kBadPassword},
      {"max_pw", repeat("я", 128), nullptr},
      {"ABC", "password", kTaken},
  };
  Database db;
  for (const auto& c : cases) {
    auto opened = register_account(db, c.nickname, c.password);
    if (c.error == nullptr) {
      // The streamed part is evaluated only when the expectation fails, so error() is not called
      // on a successful result.
      EXPECT_TRUE(opened) << c.nickname << ": " << opened.error().whole();
    } else {
      ASSERT_FALSE(opened) << c.nickname;
      EXPECT_EQ(opened.error().whole(), c.error) << c.nickname;
    }
  }
  // The five rows without an error: "abc", sixteen letters a, "cyrillic_pw", "blanks_pw" and
  // "max_pw". Refused rows must leave no account behind.
  EXPECT_EQ(db.accounts.size(), 5u);
  EXPECT_FALSE(db.accounts.contains("ab"));
}

TEST(LocalAccounts, KeyIsTrimmedAndLowerCasedWhileTheNicknameKeepsItsCase) {
  Database db;
  // The leading blanks include a no-break space, two bytes in UTF-8, so trimming that knows only
  // ASCII blanks would fail here.
  auto opened = register_account(db, " \u00a0Steve_1\t ", "password1");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->nickname, "Steve_1");
  ASSERT_TRUE(db.accounts.contains("steve_1"));
  EXPECT_EQ(db.accounts.at("steve_1").nickname, "Steve_1");

  // Another spelling gives the same key, "steve_1", so it is taken although the nickname and the
  // password differ.
  auto taken = register_account(db, "STEVE_1", "password2");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().whole(), kTaken);

  // The session carries the nickname as it was registered, not as it was typed at sign-in.
  auto signed_in = sign_in(db, "steve_1", "password1");
  ASSERT_TRUE(signed_in);
  EXPECT_EQ(signed_in->nickname, "Steve_1");
}

TEST(LocalAccounts, EveryFailedSignInGivesOneTextAndChangesNothing) {
  Database db;
  ASSERT_TRUE(register_account(db, "Steve", "password1"));
  // A valid hash of "correct horse", but one that asks for more memory than allowed.
  db.accounts["huge"] = {"Huge",
                         "$argon2id$v=19$m=262145,t=1,p=1$c2FsdHNhbHRzYWx0MTIzNA$"
                         "uQp2hyBaIg8ZivR7Yxl8BhO0Wey+Kc+u7Uvxe2F8huI"};
  // The attempt below uses this very text as its password, so a stored value that is no hash must
  // not be compared as plain text.
  db.accounts["broken"] = {"Broken", "not a hash"};
  // A full copy, so the comparison at the end covers accounts and sessions alike.
  const Database before = db;
  // In order: unknown nickname, wrong password, right password for a hash with excessive memory,
  // unreadable hash, empty input. One text for all of them keeps a caller from learning which
  // nicknames exist.
  const std::pair<const char*, const char*> attempts[] = {
      {"nobody", "password1"}, {"steve", "password2"}, {"huge", "correct horse"},
      {"broken", "not a hash"}, {"", ""},
  };
  for (const auto& [nickname, password] : attempts) {
    auto opened = sign_in(db, nickname, password);
    ASSERT_FALSE(opened) << nickname;
    EXPECT_EQ(opened.error().whole(), kWrongCredentials) << nickname;
  }
  EXPECT_EQ(db, before);
}

TEST(LocalAccounts, SignInSkipsTheRegistrationChecks) {
  Database db;
  // Made by the reference argon2 tool: four lanes, three passes, 24 bytes.
  db.accounts["x"] = {"x",
                      "$argon2id$v=19$m=8192,t=3,p=4$c2FsdHNhbHRzYWx0MTIzNA$"
                      "3mgkBeVla43pPqr6YnFDv5MQQrZI2TCw"};
  // "x" is shorter than the three characters registration asks for, yet it can sign in, and "X" is
  // still lowered to its key. The hash carries its own parameters (m, t, p), which verification
  // has to take from the stored text.
  auto opened = sign_in(db, "X", "correct horse");
  ASSERT_TRUE(opened) << opened.error().whole();
  EXPECT_EQ(opened->nickname, "x");
}

TEST(LocalAccounts, SessionLivesUntilTheSecondItExpires) {
  Database db;
  ManualClock clock;
  clock.set_unix_seconds(1'000'000);
  auto opened = register_account(db, "Steve", "password1", clock);
  ASSERT_TRUE(opened);
  // Sessions are filed under session_key(token), never under the token itself, so a lookup has to
  // go through that function.
  const auto& session = db.sessions.at(storage::session_key(opened->token));
  EXPECT_EQ(session.account, "steve");
  // 1,209,600 seconds are 14 days of 86,400 seconds, counted from the time on the clock passed in.
  EXPECT_EQ(session.expires, 1'000'000u + 1'209'600u);

  // A session is valid while now is less than expires: with expires at 2,209,600 it still works at
  // 2,209,599 and has ended at 2,209,600.
  clock.set_unix_seconds(1'000'000 + 1'209'599);
  EXPECT_EQ(storage::session_account(db, opened->token, clock), "Steve");
  clock.set_unix_seconds(1'000'000 + 1'209'600);
  EXPECT_EQ(storage::session_account(db, opened->token, clock), std::nullopt);
  // Looking up never removes anything.
  EXPECT_EQ(db.sessions.size(), 1u);
}

TEST(LocalAccounts, TokenIsStoredOnlyAsItsDigestAndIsCaseSensitive) {
  TempDir dir;
  Database db;
  auto opened = register_account(db, "Steve", "password1");
  ASSERT_TRUE(opened);
  // 64 lower-case hex digits, enough for 32 bytes.
  EXPECT_TRUE(platform::is_lowercase_hex(opened->token, 64)) << opened->token;
  ASSERT_TRUE(storage::save_json_file(dir / "accounts.json", db));
  const std::string file = read_file(dir / "accounts.json");
  EXPECT_EQ(file.find(opened->token), std::string::npos);
  // The digest is taken over the token's 64 characters as text, not over the bytes they spell.
  EXPECT_NE(file.find(platform::hex_digest(platform::DigestKind::sha256, opened->token)),
            std::string::npos);

  // The same hex number in capitals is a different text with a different digest, and the lookup
  // does not fold case first.
  std::string upper = opened->token;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(storage::session_account(db, upper), std::nullopt);
  EXPECT_EQ(storage::session_account(db, opened->token), "Steve");

  auto second = register_account(db, "Alex", "password1");
  ASSERT_TRUE(second);
  EXPECT_NE(second->token, opened->token);
  // Both accounts use the same password, so differing hashes show that equal passwords cannot be
  // recognised by comparing stored values.
  EXPECT_NE(db.accounts.at("alex").password_hash, db.accounts.at("steve").password_hash);
}

TEST(LocalAccounts, SignInDropsSessionsThatHaveExpiredByThen) {
  Database db;
  ManualClock clock;
  clock.set_unix_seconds(100);
  auto old_session = register_account(db, "Steve", "password1", clock);
  ASSERT_TRUE(old_session);
  // This session names no existing account but runs until 5,000,000, well past the times used
  // here.
  db.sessions["orphan"] = {"nobody", 5'000'000};

  clock.set_unix_seconds(100 + 1'209'600);  // the first session ends exactly now
  // Moving the clock removes nothing by itself; the expired session goes only with the next
  // sign-in.
  EXPECT_EQ(db.sessions.size(), 2u);
  auto fresh = sign_in(db, "steve", "password1", clock);
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(db.sessions.contains(storage::session_key(old_session->token)));
  // The cleanup judges sessions by their time alone, so one without an account stays until it
  // expires.
  EXPECT_TRUE(db.sessions.contains("orphan"));
  EXPECT_EQ(storage::session_account(db, "orphan-token", clock), std::nullopt);
  EXPECT_EQ(storage::session_account(db, fresh->token, clock), "Steve");
}

TEST(LocalAccounts, EndSessionRemovesOnlyThatSession) {
  Database db;
  auto first = register_account(db, "Steve", "password1");
  // A second sign-in adds a session beside the first instead of replacing it.
  auto second = sign_in(db, "steve", "password1");
  ASSERT_TRUE(first && second);
  // Ending a session that does not exist is harmless: nothing is removed and nothing is reported.
  storage::end_session(db, "");
  storage::end_session(db, "unknown");
  EXPECT_EQ(db.sessions.size(), 2u);
  storage::end_session(db, first->token);
  EXPECT_EQ(storage::session_account(db, first->token), std::nullopt);
  EXPECT_EQ(storage::session_account(db, second->token), "Steve");
}

TEST(LocalAccounts, ASessionWhoseAccountIsGoneHasNoNickname) {
  Database db;
  auto opened = register_account(db, "Steve", "password1");
  ASSERT_TRUE(opened);
  // The session is still there, but it holds only the account's key. The nickname comes from the
  // account at each lookup, so without the account there is no answer.
  db.accounts.clear();
  EXPECT_EQ(storage::session_account(db, opened->token), std::nullopt);
}

TEST(AccountsFile, PrettyFormInDeclarationOrderWithSortedKeys) {
  Database db;
  // Both maps are filled in reverse order, so sorted keys in the file cannot come from the order
  // of insertion.
  db.accounts["zed"] = {"Zed", "$argon2id$z"};
  db.accounts["alex"] = {"Alex", "$argon2id$a"};
  // The largest 64-bit unsigned value, 2^64 - 1; it would not survive a detour through a signed
  // integer or a double.
  db.sessions[std::string(64, 'b')] = {"zed", 18446744073709551615u};
  db.sessions[std::string(64, 'a')] = {"alex", 7};
  TempDir dir;
  ASSERT_TRUE(storage::save_json_file(dir / "accounts.json", db));
  EXPECT_GOLDEN("accounts.json", read_file(dir / "accounts.json"));

  auto loaded = storage::load_json_file<Database>(dir / "accounts.json");
  ASSERT_TRUE(loaded) << loaded.error().whole();
  EXPECT_EQ(*loaded, db);

  ASSERT_TRUE(storage::save_json_file(dir / "empty.json", Database{}));
  // Empty maps stay on one line, and the text ends without a newline.
  EXPECT_EQ(read_file(dir / "empty.json"), "{\n  \"accounts\": {},\n  \"sessions\": {}\n}");
}

TEST(AccountsFile, MissingFileIsAnEmptyStoreAndBadFilesFail) {
  TempDir dir;
  auto missing = storage::load_json_file<Database>(dir / "accounts.json");
  ASSERT_TRUE(missing);
  // A first start without a file thus looks like an empty store, and loading does not create the
  // file.
  EXPECT_EQ(*missing, Database{});
  EXPECT_FALSE(fs::exists(dir / "accounts.json"));

  struct Case {
    const char* text;
    // The innermost message expected; with nullptr only the outer message with the path is
    // checked.
    const char* cause;
  };
  // A record may be an object or an array of its fields, so "[{}]" fails by its length and not by
  // its type. The two maps accept objects only. A repeated field of a record is an error, unlike a
  // repeated key inside a map.
  const Case cases[] = {
      {"", nullptr},
      {"null", "invalid type: null, expected struct Database"},
      {"[{}]", "invalid length 1, expected struct Database with 2 elements"},
      {R"({"accounts": {}})", "missing field `sessions`"},
      {R"({"accounts": {"a": ["A"]}, "sessions": {}})",
       "invalid length 1, expected struct Account with 2 elements"},
      {R"({"accounts": {}, "sessions": {"k": {"account": "a", "expires": -1}}})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"accounts": {}, "sessions": {"k": 5}})",
       "invalid type: integer `5`, expected struct Session"},
      {R"({"accounts": [], "sessions": {}})", "invalid type: sequence, expected a map"},
      {R"({"accounts": {}, "accounts": {}, "sessions": {}})", "duplicate field `accounts`"},
      {R"({"accounts": {"a": {"nickname": "A", "nickname": "B", "password_hash": "h"}},
           "sessions": {}})",
       "duplicate field `nickname`"},
      {R"({"accounts": {}, "sessions": {"k": {"account": "a", "expires": 1, "expires": 2}}})",
       "duplicate field `expires`"},
  };
  for (const auto& c : cases) {
    test_support::write_file(dir / "bad.json", c.text);
    auto loaded = storage::load_json_file<Database>(dir / "bad.json");
    ASSERT_FALSE(loaded) << c.text;
    // The outermost message names the file, and the last of the chain gives the cause.
    EXPECT_EQ(loaded.error().outermost(), "Не читается файл " + (dir / "bad.json").string());
    if (c.cause != nullptr) {
      EXPECT_EQ(loaded.error().chain().back(), c.cause) << c.text;
    }
  }

  // The positional form of every record.
  test_support::write_file(dir / "array.json", R"([{"k": ["Alex", "h"]}, {"s": ["k", 9]}])");
  // Positions follow the fields: accounts then sessions, nickname then password hash, account then
  // expires.
  auto array = storage::load_json_file<Database>(dir / "array.json");
  ASSERT_TRUE(array) << array.error().whole();
  EXPECT_EQ(array->accounts.at("k").nickname, "Alex");
  EXPECT_EQ(array->sessions.at("s").expires, 9u);
}

// Within the two maps a repeated key counts with its last value, which is
// read as strictly as any other.
TEST(AccountsFile, RepeatedKeyOfAMapCountsWithItsLastValue) {
  TempDir dir;
  test_support::write_file(dir / "accounts.json", R"({
    "accounts": {"alex": {"nickname": "Old", "password_hash": "h1"},
                 "alex": {"nickname": "Alex", "password_hash": "h2"}},
    "sessions": {"k": {"account": "gone", "expires": 1},
                 "k": {"account": "alex", "expires": 9}}})");
  auto loaded = storage::load_json_file<Database>(dir / "accounts.json");
  ASSERT_TRUE(loaded) << loaded.error().whole();
  // Both fields below come from the later record as a whole; the two values are not merged.
  ASSERT_EQ(loaded->accounts.size(), 1u);
  EXPECT_EQ(loaded->accounts.at("alex").nickname, "Alex");
  EXPECT_EQ(loaded->accounts.at("alex").password_hash, "h2");
  EXPECT_EQ(loaded->sessions.at("k").account, "alex");
  EXPECT_EQ(loaded->sessions.at("k").expires, 9u);

  // The first "alex" is valid, but the load does not fall back to it when the last value is
  // broken.
  test_support::write_file(dir / "accounts.json", R"({
    "accounts": {"alex": {"nickname": "Alex", "password_hash": "h"}, "alex": 5},
    "sessions": {}})");
  auto bad_last = storage::load_json_file<Database>(dir / "accounts.json");
  ASSERT_FALSE(bad_last);
  EXPECT_EQ(bad_last.error().chain().back(), "invalid type: integer `5`, expected struct Account");
}

TEST(AccountsFile, CredentialsSkipTheRegistrationFormsOtherMembers) {
  // Members that the record does not know are skipped, while its own are still required. With no
  // file involved, the error below is the bare cause without a path.
  auto read = storage::parse_record<Credentials>(
      R"({"nickname": "Steve", "email": "s@example.com", "password": "pw",
          "confirm_password": "pw"})");
  ASSERT_TRUE(read) << read.error().whole();
  EXPECT_EQ(read->nickname, "Steve");
  EXPECT_EQ(read->password, "pw");

  auto short_array = storage::parse_record<Credentials>(R"(["Steve"])");
  ASSERT_FALSE(short_array);
  EXPECT_EQ(short_array.error().whole(),
            "invalid length 1, expected struct Credentials with 2 elements");
  auto wrong = storage::parse_record<Credentials>("\"Steve\"");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().whole(), "invalid type: string \"Steve\", expected struct Credentials");
}

TEST(AccountsFile, ChangesReachMemoryOnlyOnceSaved) {
  TempDir dir;
  Database live;
  const auto file = dir / "accounts.json";
  // The callback's result is passed on, so a refusal by register_or_login also tells
  // change_and_save not to write.
  auto first = storage::change_and_save(live, file, [](Database& db) {
    return register_account(db, "Steve", "password1");
  });
  ASSERT_TRUE(first) << first.error().whole();
  // Read and write for the owner only, although no mode is passed here.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto from_file = storage::load_json_file<Database>(file);
  ASSERT_TRUE(from_file);
  EXPECT_EQ(*from_file, live);
  // Taken after the good change, and compared again after both failures below.
  const Database before = live;

  // A refused change saves nothing.
  auto refused = storage::change_and_save(live, file, [](Database& db) {
    return sign_in(db, "steve", "wrong password");
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(live, before);

  // A save that fails after a good change keeps the old store in memory and
  // leaves what is on disk alone: here a folder that a file cannot replace.
  const auto blocked = dir / "blocked.json";
  // Puts a file inside "blocked.json", which makes the target itself a folder with content.
  test_support::write_file(blocked / "keep", "old");
  auto unsaved = storage::change_and_save(live, blocked, [](Database& db) {
    // The right password would open a session, so live would differ from the copy if the change
    // got through before the save.
    return sign_in(db, "steve", "password1");
  });
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error().outermost(), "Не сохраняется файл " + blocked.string());
  EXPECT_EQ(live, before);
  EXPECT_EQ(read_file(blocked / "keep"), "old");
  // The full listing also shows that no temporary file stayed behind.
  EXPECT_EQ(test_support::list_names(dir.path()),
            (std::vector<std::string>{"accounts.json", "blocked.json"}));
}

}  // namespace
