#include "update/release_dir.hpp"

#include "platform/utf8_text.hpp"
#include "update/staging_names.hpp"
#include "update/update_texts.hpp"

namespace update {

namespace {

Result<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
  std::error_code error;
  auto resolved = std::filesystem::canonical(path, error);
  if (error) return std::unexpected(AppError::system(error));
  return resolved;
}

}  // namespace

Result<std::filesystem::path> check_release_dir(const std::filesystem::path& folder,
                                                const std::filesystem::path& temp_folder) {
  const std::filesystem::path resolved = TRY(canonical_path(folder));
  const std::filesystem::path temp = TRY(canonical_path(temp_folder));
  const std::string name = resolved.filename().native();
  if (!resolved.has_parent_path() || resolved.parent_path() != temp ||
      !platform::is_valid_utf8(name) || !name.starts_with(kStagingPrefix)) {
    return fail(std::string(text::kInvalidUpdateFolder));
  }
  return resolved;
}

}  // namespace update
