#pragma once
// The errors of the game-file preparation that callers and tests compare
// against by text.

#include <cstdint>

#include "platform/app_error.hpp"

namespace bootstrap {

// "Подготовка файлов прервалась.": the result of a phase whose worker died.
AppError preparation_aborted_error();

// "Сервер Minecraft вернул HTTP {}." for a reply status other than 200.
AppError unexpected_status_error(std::uint16_t status);

}  // namespace bootstrap
