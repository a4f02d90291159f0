#pragma once
// What the player reads about catalog maps: the refusals and failures of
// their install, preparation, worlds and removal, and the jobs' final words.

#include "pack/unpack_texts.hpp"

namespace server::catalog_texts {

// Install.
inline constexpr char kDownloadingBuild[] = "Скачиваем сборку с Torvish";
inline constexpr char kDownloadingMap[] = "Скачиваем карту с Torvish";
inline constexpr char kNoSite[] = "Сайт со сборками недоступен.";
inline constexpr char kOlderMoveFailed[] = "Закройте Minecraft, чтобы перенести сборку.";
inline constexpr char kParkFailed[] = "Не удалось заменить сборку. Закройте Minecraft и повторите.";
inline constexpr char kPlaceFailed[] = "Не удалось сохранить новую сборку.";
// Added when the replaced build could not be put back either.
inline constexpr char kPreviousKeptAt[] = "Прежняя сборка сохранена в папке {}.";

// Preparation.
inline constexpr char kNoDescription[] = "В сборке отсутствует описание.";
inline constexpr char kDamaged[] = "Каталог сборки повреждён.";
inline constexpr char kMissingDefaultPacks[] =
    "В архиве «Орхидеи» отсутствует ресурспак или шейдерпак.";
inline constexpr char kPreparingSkins[] = "Подготавливаем TorvishSkins";
inline constexpr char kNotUtf8[] = "Файл {} не в кодировке UTF-8.";

// Worlds.
inline constexpr char kInstanceIsLink[] = "Нельзя удалить сборку, если её папка является ссылкой.";
inline constexpr char kUnsafeWorldMove[] = "Не удалось безопасно перенести миры сборки.";
inline constexpr char kSavedCopyExists[] = "Для сборки уже есть сохранённая копия мира.";
inline constexpr char kStashFailed[] = "Не удалось сохранить миры сборки.";
inline constexpr char kRestoreFailed[] = "Не удалось вернуть миры сборки.";
// Added when the instance's own worlds could not be put back either.
inline constexpr char kOwnWorldsKeptAt[] = "Прежние миры сборки сохранены в папке {}.";

// Removal.
inline constexpr char kRemoveMoveFailed[] =
    "Не удалось удалить сборку. Закройте Minecraft и повторите.";
inline constexpr char kArchiveDeleteFailed[] = "Не удалось удалить скачанный архив сборки.";
inline constexpr char kFilesDeleteFailed[] = "Не удалось удалить файлы сборки.";

// Jobs.
inline constexpr char kBadMapId[] = "Некорректный идентификатор карты.";
inline constexpr char kChecking[] = "Проверяем сборку";
inline constexpr const char* kInstalled = pack::kBuildInstalledText;
inline constexpr char kUpdated[] = "Сборка обновлена. Старый мир сохранён.";
inline constexpr char kReinstalled[] = "Сборка переустановлена";
inline constexpr char kRemoved[] = "Сборка удалена. Миры сохранены.";

}  // namespace server::catalog_texts
