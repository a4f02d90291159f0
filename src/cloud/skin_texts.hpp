#pragma once
// The texts the skin source list and the site skin textures show the player.

#include <string_view>

namespace cloud::skin_texts {

inline constexpr std::string_view kUnreadableLoadlist = "Не читается список источников скинов.";
inline constexpr std::string_view kBadNickname = "Некорректный ник для текстур.";
inline constexpr std::string_view kNoTextureProfile = "Профиль текстур пока недоступен.";
inline constexpr std::string_view kEmptyTextureProfile = "Пустой профиль текстур.";
inline constexpr std::string_view kTextureDownloadFailed = "Не удалось скачать текстуру TorvishSkins.";
inline constexpr std::string_view kNotPng = "Получен файл, отличный от PNG.";

}  // namespace cloud::skin_texts
