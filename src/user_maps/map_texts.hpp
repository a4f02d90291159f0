#pragma once
// What the player reads about their own map folder and its library copies.

namespace user_maps::texts {

inline constexpr char kChooseExistingFolder[] = "Выберите существующую папку с картами.";
inline constexpr char kFolderUnreadable[] = "Не удалось прочитать папку с картами.";

inline constexpr char kWorldContainsLibrary[] = "Выберите папку мира вне библиотеки лаунчера.";
inline constexpr char kLibraryCopyDamaged[] = "Копия мира в библиотеке повреждена.";
// The placeholder holds the world's name.
inline constexpr char kCopyFailed[] = "Не удалось скопировать карту «{}».";
inline constexpr char kUnsafeFileName[] = "Некорректное имя файла карты.";
inline constexpr char kLinkInWorld[] = "Ссылки в папке мира не поддерживаются.";
inline constexpr char kSpecialFileInWorld[] = "Особые файлы в папке мира не поддерживаются.";
inline constexpr char kCopyWithoutLevelDat[] = "В карте отсутствует level.dat.";

}  // namespace user_maps::texts
