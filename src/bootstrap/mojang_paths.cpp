/*
 * Splits the path at each '/' and rebuilds it from the parts, so the first part that fails the
 * file-name test refuses the whole path.
 */
#include "bootstrap/mojang_paths.hpp"

#include "pack/names.hpp"

namespace bootstrap {

Result<std::filesystem::path> join_relative_path(std::string_view relative) {
  auto refused = [] { return fail("Недопустимый путь файла Minecraft."); };
  if (relative.empty()) return refused();
  std::filesystem::path joined;
  std::size_t start = 0;
  for (;;) {
    const auto slash = relative.find('/', start);
    // For the last part `slash` is npos, and substr clips the huge count to the end of the text.
    const std::string_view part = relative.substr(start, slash - start);
    if (!pack::is_safe_file_name(part)) return refused();
    joined /= std::filesystem::path(part);
    if (slash == std::string_view::npos) return joined;
    start = slash + 1;
  }
}

}  // namespace bootstrap
