/*
 * Builds replies directly, without a socket or a running service, and compares their status,
 * content type and body. It covers the text form of JSON replies, how a handler's success or
 * failure becomes a status, and the replies for pages and assets. Replies checked through the
 * shared helper must also carry no cookie.
 */
#include "server/routes/response.hpp"

#include <gtest/gtest.h>

namespace {

using storage::JsonValue;

void expect_reply(const server::ServerResponse& reply, std::uint16_t status,
                  std::string_view content_type, std::string_view body) {
  EXPECT_EQ(reply.status, status);
  EXPECT_EQ(reply.content_type, content_type);
  EXPECT_EQ(reply.body, body);
  EXPECT_FALSE(reply.set_cookie.has_value());
}

TEST(Responses, JsonRepliesAreCompactWithSortedMembers) {
  // Both levels are given out of order, so the expected text shows that nested objects are sorted
  // too, while arrays keep their order.
  const JsonValue value =
      storage::parse_json(R"({"settings":{"b":1,"a":[true,null]},"activity":"x"})").value();
  expect_reply(server::json_ok(value), 200, server::kJsonContentType,
               R"({"activity":"x","settings":{"a":[true,null],"b":1}})");
  expect_reply(server::json_error(403, "Недопустимый адрес запроса."), 403,
               server::kJsonContentType, R"({"error":"Недопустимый адрес запроса."})");
}

// The byte FF cannot occur in UTF-8; it is replaced by U+FFFD, the bytes EF BF BD, and the rest of
// the text is kept.
TEST(Responses, TextThatIsNotUtf8IsStillAnswered) {
  // A file name on this system may hold any bytes; the reply must not be lost.
  expect_reply(server::json_error(500, "Не сохраняется файл /tmp/\xff.json"), 500,
               server::kJsonContentType,
               "{\"error\":\"Не сохраняется файл /tmp/\xEF\xBF\xBD.json\"}");
}

TEST(Responses, HandlerResults) {
  // Context goes in front of the cause, joined by a colon and a space.
  const AppError chain = AppError::message("причина").context("Не удалось.");
  expect_reply(server::json_result_response(Status{}), 200, server::kJsonContentType, "{}");
  expect_reply(server::json_result_response(Status(std::unexpected(chain))), 400,
               server::kJsonContentType, R"({"error":"Не удалось.: причина"})");
  expect_reply(
      server::json_result_response(Result<JsonValue>(JsonValue{{"maps", JsonValue::array()}})), 200,
      server::kJsonContentType, R"({"maps":[]})");
  expect_reply(server::json_result_response(Result<JsonValue>(std::unexpected(chain))), 400,
               server::kJsonContentType, R"({"error":"Не удалось.: причина"})");
}

TEST(Responses, PagesAndAssetsCarryTheirBytesAndType) {
  const server::ServerResponse page = server::site_page();
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, server::kHtmlContentType);
  EXPECT_TRUE(page.body.starts_with("<!doctype html>"));

  // The length is given because a view made from the pointer alone would end at the first zero
  // byte: 8 bytes of signature and 2 zeros make 10.
  const std::string_view png("\x89PNG\r\n\x1a\n\0\0", 10);  // embedded zero bytes survive
  expect_reply(server::static_asset("image/png", png), 200, "image/png", png);
}

}  // namespace
