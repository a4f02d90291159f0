/*
 * Turns the library names of version profiles into a comparison key and a relative path.
 * library_path splits off the extension, checks the colon-separated parts, spells out the folder
 * layout and passes the result through check_library_path. The disk is not touched.
 */
#include "game/library_paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "pack/names.hpp"
#include "platform/split_text.hpp"

namespace game {

Result<std::filesystem::path> check_library_path(std::string_view text) {
  std::filesystem::path relative;
  for (const auto& component : platform::split_text(text, '/')) {
    if (!pack::is_safe_file_name(component)) return fail("Недопустимый путь библиотеки.");
    relative /= component;
  }
  return relative;
}

Result<LibraryPath> library_path(std::string_view name) {
  // Without "@" the position is npos, so the substring below takes the whole name and the
  // extension falls back to "jar".
  const std::size_t at = name.find('@');
  const std::string_view coordinate = name.substr(0, at);
  const std::string extension =
      at == std::string_view::npos ? "jar" : std::string(name.substr(at + 1));
  const auto parts = platform::split_text(coordinate, ':');
  const bool safe =
      (parts.size() == 3 || parts.size() == 4) && pack::is_safe_file_name(extension) &&
      std::all_of(parts.begin(), parts.end(),
                  [](std::string_view part) { return pack::is_safe_file_name(part); });
  if (!safe) return fail(fmt::format("Некорректное имя библиотеки: {}", name));

  const std::string_view group = parts[0];
  const std::string_view artifact = parts[1];
  const std::string_view version = parts[2];
  const std::string_view classifier = parts.size() == 4 ? parts[3] : "";
  std::string group_folders(group);
  std::replace(group_folders.begin(), group_folders.end(), '.', '/');
  const std::string suffix = classifier.empty() ? "" : "-" + std::string(classifier);
  // The group was checked as one name, but its dots are slashes now, so each new component is
  // checked again. "org.lwjgl:lwjgl:3.3.1" gives org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar.
  std::filesystem::path relative =
      TRY(check_library_path(fmt::format("{}/{}/{}/{}-{}{}.{}", group_folders, artifact, version,
                                         artifact, version, suffix, extension)));
  // An absent classifier keeps its colon, as in "org.lwjgl:lwjgl:@jar".
  return LibraryPath{
      .key = fmt::format("{}:{}:{}@{}", group, artifact, classifier, extension),
      .relative = std::move(relative),
  };
}

}  // namespace game
