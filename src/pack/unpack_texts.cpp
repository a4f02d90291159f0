#include "pack/unpack_texts.hpp"

#include <fmt/format.h>

#include "platform/utf8_text.hpp"

namespace pack {

AppError zip_open_error(const std::filesystem::path& archive, AppError cause) {
  return std::move(cause).context(
      fmt::format("Не удалось открыть ZIP {}", platform::path_text_lossy(archive)));
}

AppError bad_archive_path_error(std::string_view name, AppError cause) {
  return std::move(cause).context(fmt::format("Некорректный путь в архиве: {}", name));
}

AppError archive_duplicate_path_error(std::string_view name) {
  return AppError::message(fmt::format("Повтор пути в архиве: {}", name));
}

}  // namespace pack
