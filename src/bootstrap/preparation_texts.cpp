/*
 * Builds the errors as plain message errors, so that one phase and another give the same text for
 * the same failure.
 */
#include "bootstrap/preparation_texts.hpp"

#include <fmt/format.h>

namespace bootstrap {

AppError preparation_aborted_error() { return AppError::message("Подготовка файлов прервалась."); }

AppError unexpected_status_error(std::uint16_t status) {
  return AppError::message(fmt::format("Сервер Minecraft вернул HTTP {}.", status));
}

}  // namespace bootstrap
