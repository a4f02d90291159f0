/*
 * Checks a JSON request's headers before reading its body into memory.
 */
#include "server/routes/request_body.hpp"

#include <string_view>

namespace server {

namespace {

constexpr std::string_view kJsonMediaType = "application/json";

// Parameters such as "; charset=utf-8" may follow; letter case must match.
bool is_json_content_type(std::optional<std::string_view> value) {
  // A missing header is refused, and so is "Application/JSON".
  return value && value->starts_with(kJsonMediaType);
}

}  // namespace

Result<std::string> read_json_body(Request& request) {
  if (!is_json_content_type(request.header("Content-Type"))) {
    return fail("Ожидался запрос в формате JSON.");
  }
  const std::optional<std::uint64_t> length = request.body_length();
  if (!length) return fail("Длина запроса неизвестна.");
  // Checked before the buffer is allocated, so a client's declared length cannot reserve more than
  // the limit: 16384 passes, 16385 is refused.
  if (*length > kMaxJsonBodyBytes) return fail("Запрос слишком большой.");

  std::string body(static_cast<std::size_t>(*length), '\0');
  if (auto read = request.read_body(body); !read) return std::unexpected(std::move(read.error()));
  return body;
}

}  // namespace server
