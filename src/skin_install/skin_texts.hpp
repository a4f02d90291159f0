/*
 * Holds the Russian messages the skin loader install puts into its errors. kLookupFailed,
 * kInstallFailed and kFabricFailed wrap the error of a failed step as its outer text; the others
 * are causes in themselves.
 */
#pragma once
// The texts the skin loader install shows the player.

#include <string_view>

namespace skin_install::texts {

inline constexpr std::string_view kLookupFailed = "Не удалось найти совместимый CustomSkinLoader.";
inline constexpr std::string_view kBadMinecraftVersion = "Некорректная версия Minecraft.";
inline constexpr std::string_view kNoReleaseList = "Modrinth не вернул список релизов.";
inline constexpr std::string_view kEmptyProfile = "Профиль Minecraft пуст.";
inline constexpr std::string_view kBadReleaseFile = "Modrinth вернул недопустимый файл.";
inline constexpr std::string_view kInstallFailed = "Не удалось установить CustomSkinLoader.";
inline constexpr std::string_view kFabricFailed = "Не удалось установить Fabric для скинов.";

}  // namespace skin_install::texts
