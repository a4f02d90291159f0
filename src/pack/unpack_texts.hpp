#pragma once
// What the player reads when a build archive is checked and unpacked: the
// status messages and every error text.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace pack {

inline constexpr char kCheckingArchiveText[] = "Проверяем архив";
inline constexpr char kUnpackingText[] = "Распаковываем сборку";
inline constexpr char kBuildInstalledText[] = "Сборка установлена";
inline constexpr char kCatalogFilesReadyText[] = "Файлы сборки готовы";

inline constexpr char kMissingStoredDescriptionText[] =
    "В установленной сборке отсутствует описание.";
inline constexpr char kDamagedInstanceText[] = "Каталог сборки повреждён.";
inline constexpr char kNotPlainZipText[] = "Сборка должна быть обычным ZIP-архивом.";
inline constexpr char kTooManyEntriesText[] = "Слишком много файлов в архиве.";
inline constexpr char kMissingDescriptionText[] = "В корне ZIP нужен файл harbor.json.";
inline constexpr char kDescriptionTooLargeText[] = "Описание сборки слишком большое.";
inline constexpr char kBadDescriptionText[] = "Ошибка в описании сборки.";
inline constexpr char kBadBuildNameText[] = "Укажите название сборки от 1 до 80 символов.";
inline constexpr char kBadBuildVersionText[] =
    "Недопустимый ID версии Minecraft в описании сборки.";
inline constexpr char kLinkEntryText[] = "Ссылки в ZIP не поддерживаются.";
inline constexpr char kSecondDescriptionText[] = "В архиве должно быть одно описание сборки.";
inline constexpr char kUnsafePathText[] = "Недопустимый путь.";
inline constexpr char kRootFolderAsFileText[] = "Ожидалась папка сборки.";
inline constexpr char kRootNotAllowedText[] = "В корне архива допускаются только файлы сборки.";
inline constexpr char kDeclaredTotalOverflowText[] = "Размер сборки превышает допустимый.";
inline constexpr char kDeclaredTotalTooLargeText[] =
    "Распакованная сборка должна занимать до 12 ГБ.";
inline constexpr char kEntrySizeMismatchText[] =
    "Размер файла в архиве не совпадает с заявленным.";
inline constexpr char kInstanceNotSavedText[] = "Не удалось сохранить установленную сборку.";

// "Не удалось открыть ZIP {}" with the archive's path, over the cause.
AppError zip_open_error(const std::filesystem::path& archive, AppError cause);
// "Некорректный путь в архиве: {}" with the normalised entry name, over the
// path rule that refused it.
AppError bad_archive_path_error(std::string_view name, AppError cause);
// "Повтор пути в архиве: {}" with the normalised name of the later entry.
AppError archive_duplicate_path_error(std::string_view name);

}  // namespace pack
