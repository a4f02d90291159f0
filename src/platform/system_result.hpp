#pragma once
// A result with a system error code as a launcher result, so that TRY takes
// the file primitives' results like any other.

#include <expected>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/app_error.hpp"

namespace platform {

template <class T>
Result<T> system_result(std::expected<T, std::error_code> result) {
  if (!result) return std::unexpected(AppError::system(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace platform
