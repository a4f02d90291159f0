/*
 * Checks a settings record in a fixed order, the archive and Minecraft paths, then Java, then
 * memory, and stops at the first failure.
 */
#include "settings/validation.hpp"

#include <fmt/format.h>

namespace settings {

Status validate_settings(const Settings& settings, std::uint32_t machine_memory_mb,
                         const platform::Platform& system) {
  // Absolute is judged by the rules of the platform passed in, not by std::filesystem's rules for
  // the host.
  const auto rules = system.path_rules;
  const auto is_absolute = [rules](const std::filesystem::path& path) {
    return platform::is_absolute_path(rules, path.native());
  };
  if (!is_absolute(settings.archive) || !is_absolute(settings.minecraft)) {
    return fail("Укажите полные пути к архиву и каталогу Minecraft.");
  }
  const std::string& java = settings.java.native();
  if (!is_absolute(settings.java) &&
      !platform::same_path_components(rules, java, system.game_java_file) &&
      !platform::same_path_components(rules, java, system.console_java_file)) {
    return fail(fmt::format("Укажите полный путь к {}.", system.java_files_text));
  }
  // Both ends are allowed. With less machine memory than kMinMemoryMb no value passes.
  if (settings.memory < kMinMemoryMb || settings.memory > machine_memory_mb) {
    return fail("Объём памяти должен быть в пределах доступного диапазона.");
  }
  return {};
}

}  // namespace settings
