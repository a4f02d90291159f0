#pragma once
// What a route hands to the receive loop, and the builders of the four kinds
// of reply: JSON, the site page, an embedded asset and a JSON error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace server {

inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";
inline constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";

struct ServerResponse {
  std::string body = {};          // bytes sent unchanged; not necessarily text
  std::string_view content_type;  // always one of the service's fixed texts
  std::uint16_t status = 200;
  std::optional<std::string> set_cookie = std::nullopt;  // only the account routes set one
};

// 200 with the compact JSON of `value`, members sorted by key.
ServerResponse json_ok(const storage::JsonValue& value);
// 200 with the embedded site page.
ServerResponse site_page();
// 200 with a copy of embedded bytes under their fixed content type.
ServerResponse static_asset(std::string_view content_type, std::string_view bytes);
// `status` with {"error": message}.
ServerResponse json_error(std::uint16_t status, std::string_view message);

// A handler's value becomes 200 with its JSON; its error 400 with the whole chain.
ServerResponse json_result_response(const Result<storage::JsonValue>& result);
// A handler without a value: success is answered 200 "{}".
ServerResponse json_result_response(const Status& result);

}  // namespace server
