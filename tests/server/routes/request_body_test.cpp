/*
 * Exercises the reading of a JSON request body into a typed value, using a fake request whose
 * headers, declared length and body are set separately, so that they can disagree. The content
 * type is judged first, then the declared length, and only then are bytes read, parsed and turned
 * into the wanted type. A request refused for its headers or length must leave the body unread,
 * which the fake's count of reads shows. Errors are compared by their whole text, including the
 * context put in front.
 */
#include "server/routes/request_body.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/fake_request.hpp"

namespace {

using storage::JsonValue;

// A body record like the routes': one required member.
struct MapRef {
  std::string id;
};

// The second parameter carries no data: it tells overloads with different result types apart and
// ties this one to MapRef.
Result<MapRef> read_record(const JsonValue& value, std::type_identity<MapRef>) {
  MapRef out;
  storage::RecordReader reader(value, "MapRef", 1);
  reader.required("id", out.id);
  // The outcome of reading a member is not checked above; finish hands back either the record or
  // the error.
  return reader.finish(std::move(out));
}

// {"id":"aaa…"} exactly `size` bytes long.
std::string body_of_size(std::size_t size) {
  // The frame is 9 bytes long, so size must be at least 9, or the unsigned subtraction wraps
  // around. A size of 12 gives three letters.
  const std::string frame = R"({"id":""})";
  return R"({"id":")" + std::string(size - frame.size(), 'a') + R"("})";
}

const std::vector<server::RequestHeader> kJson = {{"Content-Type", "application/json"}};

struct Outcome {
  std::string error;    // empty when the body reads
  std::string id = {};  // the id read
};

// Runs one request and checks its outcome and whether the body was touched.
void expect_read(server_test::FakeRequest& request, const Outcome& outcome, bool body_read) {
  const Result<MapRef> read = server::read_json_request<MapRef>(request);
  if (outcome.error.empty()) {
    // A failed ASSERT leaves this function at once, so the check of the reads below is then
    // skipped; the macro also requires a function that returns void.
    ASSERT_TRUE(read.has_value()) << read.error().whole();
    EXPECT_EQ(read->id, outcome.id);
  } else {
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().whole(), outcome.error);
  }
  EXPECT_EQ(request.reads > 0, body_read);
}

TEST(ReadJsonRequest, ContentTypeAndDeclaredLength) {
  const std::string not_json = "Ожидался запрос в формате JSON.";
  struct Case {
    const char* name;
    std::vector<server::RequestHeader> headers;
    std::optional<std::uint64_t> length;  // none: no Content-Length sent
    std::string error;                    // empty when the body is read
  };
  // Every row gets the same valid ten-byte body, so a refusal can come from the headers or the
  // length alone. The row with no headers also declares 100000 bytes, which is over the limit:
  // getting the content type error there proves the order of the two checks.
  const Case cases[] = {
      {"charset after the media type",
       {{"Content-Type", "application/json; charset=utf-8"}},
       10,
       ""},
      {"header name in any case", {{"content-type", "application/json"}}, 10, ""},
      {"media type in other letter case", {{"Content-Type", "Application/JSON"}}, 10, not_json},
      {"other media type", {{"Content-Type", "text/plain"}}, 10, not_json},
      {"media type cut short", {{"Content-Type", "application/jso"}}, 10, not_json},
      {"no content type", {{"Host", "127.0.0.1:38876"}}, 10, not_json},
      {"first of two content types decides",
       {{"Content-Type", "text/plain"}, {"Content-Type", "application/json"}},
       10,
       not_json},
      {"content type checked before the length", {}, 100000, not_json},
      {"no declared length (chunked)", kJson, std::nullopt, "Длина запроса неизвестна."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_test::FakeRequest request;
    request.header_list = c.headers;
    request.declared_length = c.length;
    request.body = R"({"id":"a"})";
    // The body must have been read exactly when no error is expected, so both the id and the last
    // argument follow from the error text.
    expect_read(request, {c.error, c.error.empty() ? "a" : ""}, c.error.empty());
  }
}

TEST(ReadJsonRequest, BodyReadAndParsed) {
  struct Case {
    const char* name;
    std::string body;  // what the connection delivers
    std::uint64_t length;
    Outcome outcome;
    bool body_read = true;
  };
  const std::string largest = body_of_size(server::kMaxJsonBodyBytes);
  const std::string too_large = body_of_size(server::kMaxJsonBodyBytes + 1);
  // The declared length rules how much is read: with 10 declared, the word after the JSON is left
  // alone, and with 20 declared for 10 bytes the read fails. Only the body over the limit is
  // refused unread; the other errors arise during or after reading. The largest body holds its
  // size less the 9 frame bytes in letters. A record may also come as an array of its members in
  // order.
  const Case cases[] = {
      {"exactly the largest body",
       largest,
       largest.size(),
       {"", std::string(largest.size() - 9, 'a')}},
      {"one byte over the largest body",
       too_large,
       too_large.size(),
       {"Запрос слишком большой."},
       false},
      {"only the declared bytes are read", R"({"id":"a"}trailing)", 10, {"", "a"}},
      {"body shorter than declared",
       R"({"id":"a"})",
       20,
       {"connection closed before the end of the body"}},
      {"positional form", R"(["a"])", 5, {"", "a"}},
      {"record member missing", "{}", 2, {"Неверный формат полей.: missing field `id`"}},
      {"record member of the wrong type",
       R"({"id":7})",
       8,
       {"Неверный формат полей.: invalid type: integer `7`, expected a string"}},
      {"repeated member",
       R"({"id":"a","id":"b"})",
       19,
       {"Неверный формат полей.: duplicate field `id`"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_test::FakeRequest request;
    request.header_list = kJson;
    request.declared_length = c.length;
    request.body = c.body;
    expect_read(request, c.outcome, c.body_read);
  }
}

TEST(ReadJsonRequest, MalformedJsonCarriesTheParserMessage) {
  const std::string prefix = "Неверный формат полей.: ";
  // An object cut short, an empty body and a byte that cannot occur in UTF-8. A declared length of
  // zero is still a known length, so the empty body gets as far as the parser.
  for (const std::string body : {"{", "", "{\"id\":\"\xff\"}"}) {
    SCOPED_TRACE(body);
    server_test::FakeRequest request;
    request.header_list = kJson;
    request.declared_length = body.size();
    request.body = body;
    const Result<MapRef> read = server::read_json_request<MapRef>(request);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().whole().starts_with(prefix)) << read.error().whole();
    // The parser's own wording is not fixed here, just that some text follows the prefix.
    EXPECT_GT(read.error().whole().size(), prefix.size());
  }
}

TEST(ReadJsonRequest, FreeValueTakesAnyJson) {
  server_test::FakeRequest request;
  request.header_list = kJson;
  // Any JSON value will do when no record type is asked for, even a bare string at the top level.
  request.body = R"("plain text")";
  request.declared_length = request.body.size();
  const Result<JsonValue> read = server::read_json_request<JsonValue>(request);
  ASSERT_TRUE(read.has_value()) << read.error().whole();
  EXPECT_EQ(*read, JsonValue("plain text"));
}

}  // namespace
