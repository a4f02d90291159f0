/*
 * Builds the replies that routes return, copying embedded bytes into an owned body that the sender
 * can later move out. The json_result_response overloads map a handler's outcome to 200 or 400;
 * other statuses go through json_error directly.
 */
#include "server/routes/response.hpp"

#include "server/routes/embedded_assets.hpp"

namespace server {

namespace {

// The reply to a failed handler: 400 with the whole error chain.
ServerResponse handler_error(const AppError& error) { return json_error(400, error.whole()); }

}  // namespace

ServerResponse json_ok(const storage::JsonValue& value) {
  return {.body = storage::to_compact_json_lossy(value), .content_type = kJsonContentType};
}

ServerResponse site_page() {
  return {.body = std::string(embedded_site_page()), .content_type = kHtmlContentType};
}

ServerResponse static_asset(std::string_view content_type, std::string_view bytes) {
  return {.body = std::string(bytes), .content_type = content_type};
}

ServerResponse json_error(std::uint16_t status, std::string_view message) {
  // The message is serialised as a JSON value, so quotes or line breaks in it cannot break the
  // reply.
  const storage::JsonValue value = {{"error", message}};
  return {.body = storage::to_compact_json_lossy(value),
          .content_type = kJsonContentType,
          .status = status};
}

ServerResponse json_result_response(const Result<storage::JsonValue>& result) {
  if (!result) return handler_error(result.error());
  return json_ok(*result);
}

ServerResponse json_result_response(const Status& result) {
  if (!result) return handler_error(result.error());
  // An empty object rather than an empty body, so that the page can parse each success as JSON.
  return json_ok(storage::JsonValue::object());
}

}  // namespace server
