#include "game/library_paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "pack/names.hpp"

namespace game {

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

Result<std::filesystem::path> check_library_path(std::string_view text) {
  std::filesystem::path relative;
  for (const auto& component : split(text, '/')) {
    if (!pack::is_safe_file_name(component)) return fail("Недопустимый путь библиотеки.");
    relative /= component;
  }
  return relative;
}

Result<LibraryPath> library_path(std::string_view name) {
  const std::size_t at = name.find('@');
  const std::string_view coordinate = name.substr(0, at);
  const std::string extension =
      at == std::string_view::npos ? "jar" : std::string(name.substr(at + 1));
  const auto parts = split(coordinate, ':');
  const bool safe =
      (parts.size() == 3 || parts.size() == 4) && pack::is_safe_file_name(extension) &&
      std::all_of(parts.begin(), parts.end(),
                  [](const std::string& part) { return pack::is_safe_file_name(part); });
  if (!safe) return fail(fmt::format("Некорректное имя библиотеки: {}", name));

  const std::string& group = parts[0];
  const std::string& artifact = parts[1];
  const std::string& version = parts[2];
  const std::string classifier = parts.size() == 4 ? parts[3] : "";
  std::string group_folders = group;
  std::replace(group_folders.begin(), group_folders.end(), '.', '/');
  const std::string suffix = classifier.empty() ? "" : "-" + classifier;
  auto relative = check_library_path(fmt::format("{}/{}/{}/{}-{}{}.{}", group_folders, artifact,
                                                 version, artifact, version, suffix, extension));
  if (!relative) return std::unexpected(std::move(relative.error()));
  return LibraryPath{
      .key = fmt::format("{}:{}:{}@{}", group, artifact, classifier, extension),
      .relative = std::move(*relative),
  };
}

}  // namespace game
