/*
 * Fixes the exact text of the messages sent to Discord and the way received ones are recognised,
 * through plain function calls without a connection. Outgoing messages are compared as strings, so
 * key order and spacing count. Incoming ones are given as JSON values, among them arrays, plain
 * strings and null, which have to be turned down quietly.
 */
#include "discord/messages.hpp"

#include <gtest/gtest.h>

namespace {

using storage::JsonValue;

TEST(DiscordMessages, HandshakeBytes) {
  EXPECT_EQ(discord::handshake_payload("1234567890123456789"),
            R"({"client_id":"1234567890123456789","v":1})");
}

TEST(DiscordMessages, ActivityRequestBytesWithSortedKeys) {
  const std::string nonce(64, 'a');
  EXPECT_EQ(discord::set_activity_request(std::nullopt, 4242, nonce),
            R"({"args":{"activity":null,"pid":4242},"cmd":"SET_ACTIVITY","nonce":")" + nonce +
                R"("})");
  // The details are given before the assets but expected after them, so the keys are sorted in
  // nested objects too. The Cyrillic letters go out as they are, not as escapes.
  const JsonValue activity = {{"details", "Map: Остров"}, {"assets", {{"large_image", "i"}}}};
  EXPECT_EQ(discord::set_activity_request(activity, 7, "n"),
            R"({"args":{"activity":{"assets":{"large_image":"i"},"details":"Map: Остров"},)"
            R"("pid":7},"cmd":"SET_ACTIVITY","nonce":"n"})");
}

// A text that is not UTF-8 goes out replaced instead of failing the request.
TEST(DiscordMessages, ActivityRequestWithBytesThatAreNotUtf8) {
  // The byte ff never occurs in UTF-8; it is replaced by ef bf bd, the encoding of U+FFFD.
  const JsonValue activity = {{"details", std::string("Map: \xff")}};
  EXPECT_EQ(discord::set_activity_request(activity, 1, "n"),
            "{\"args\":{\"activity\":{\"details\":\"Map: \xef\xbf\xbd\"},\"pid\":1},"
            "\"cmd\":\"SET_ACTIVITY\",\"nonce\":\"n\"}");
}

TEST(DiscordMessages, ErrorEventCarriesTheCompactTextOfItsData) {
  struct Case {
    JsonValue message;
    std::optional<std::string> error;
  };
  // An error event without data still counts as an error, with the text null, and string data
  // keeps its quotes. An array or a string that merely contains the word ERROR is none.
  const Case cases[] = {
      {{{"cmd", "DISPATCH"}, {"evt", "ERROR"}, {"data", {{"message", "Invalid Client ID"}, {"code", 4000}}}},
       R"({"code":4000,"message":"Invalid Client ID"})"},
      {{{"evt", "ERROR"}}, "null"},
      {{{"evt", "ERROR"}, {"data", "text"}}, R"("text")"},
      {{{"evt", "READY"}, {"data", 1}}, std::nullopt},
      {{{"evt", nullptr}}, std::nullopt},
      {JsonValue::array({"evt", "ERROR"}), std::nullopt},
      {"ERROR", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto error = discord::error_event(c.message);
    EXPECT_EQ(error ? std::optional(error->whole()) : std::nullopt, c.error) << c.message.dump();
  }
}

TEST(DiscordMessages, ReadyEventAndReplyRecognised) {
  struct Case {
    JsonValue message;
    bool ready;
    bool reply;  // to the request with nonce "n1"
  };
  // The ready event needs both its cmd and its evt. A reply needs the right cmd and an equal
  // nonce, so a null or absent nonce matches no request.
  const Case cases[] = {
      {{{"cmd", "DISPATCH"}, {"evt", "READY"}}, true, false},
      {{{"cmd", "DISPATCH"}, {"evt", "ERROR"}}, false, false},
      {{{"evt", "READY"}}, false, false},
      {{{"cmd", "SET_ACTIVITY"}, {"nonce", "n1"}, {"evt", nullptr}}, false, true},
      {{{"cmd", "SET_ACTIVITY"}, {"nonce", "n2"}}, false, false},
      {{{"cmd", "SET_ACTIVITY"}, {"nonce", nullptr}}, false, false},
      {{{"cmd", "SET_ACTIVITY"}}, false, false},
      {{{"cmd", "AUTHORIZE"}, {"nonce", "n1"}}, false, false},
      {JsonValue::array(), false, false},
      {nullptr, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discord::is_ready_event(c.message), c.ready) << c.message.dump();
    EXPECT_EQ(discord::is_set_activity_reply(c.message, "n1"), c.reply) << c.message.dump();
  }
}

}  // namespace
