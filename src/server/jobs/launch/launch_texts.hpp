#pragma once
// What the launch of a game shows in the status record and writes to the
// standard error stream.

namespace server {

inline constexpr char kInstallBuildFirstText[] = "Сначала установите сборку.";
inline constexpr char kCheckingSkinsText[] = "Проверяем TorvishSkins";
inline constexpr char kGameRunningText[] = "Minecraft запущен";
inline constexpr char kGameClosedText[] = "Minecraft закрыт";
// The placeholder holds the exit text ("exit code: 1").
inline constexpr char kGameFailedText[] = "Minecraft завершился с ошибкой ({}). Подробности в журнале.";
// Put in front of a texture failure on the standard error stream.
inline constexpr char kTexturesLinePrefix[] = "TorvishSkins: ";

}  // namespace server
