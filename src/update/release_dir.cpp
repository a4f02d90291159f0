#include "update/release_dir.hpp"

#include "platform/file_operations.hpp"
#include "platform/system_result.hpp"
#include "platform/utf8_text.hpp"
#include "update/staging_names.hpp"
#include "update/update_texts.hpp"

namespace update {

Result<std::filesystem::path> check_release_dir(const std::filesystem::path& folder,
                                                const std::filesystem::path& temp_folder) {
  const std::filesystem::path resolved = TRY(platform::system_result(platform::canonical_path(folder)));
  const std::filesystem::path temp = TRY(platform::system_result(platform::canonical_path(temp_folder)));
  const std::string name = resolved.filename().native();
  if (!resolved.has_parent_path() || resolved.parent_path() != temp ||
      !platform::is_valid_utf8(name) || !name.starts_with(kStagingPrefix)) {
    return fail(std::string(text::kInvalidUpdateFolder));
  }
  return resolved;
}

}  // namespace update
