#pragma once
// The rules every route that takes a JSON body reads it by: a JSON content
// type, a declared length of at most kMaxJsonBodyBytes, the whole body read,
// then parsed strictly into the wanted record.

#include <cstddef>
#include <string>

#include "platform/app_error.hpp"
#include "server/http/request.hpp"
#include "storage/record_reader.hpp"

namespace server {

inline constexpr std::size_t kMaxJsonBodyBytes = 16384;

// The body's bytes once the content type and length rules passed. A refused
// request has none of its body read.
Result<std::string> read_json_body(Request& request);

// T is a record with a reader, or storage::JsonValue for any JSON value.
template <class T>
Result<T> read_json_request(Request& request) {
  auto body = read_json_body(request);
  if (!body) return std::unexpected(std::move(body.error()));
  return with_context(storage::parse_record<T>(*body), "Неверный формат полей.");
}

}  // namespace server
