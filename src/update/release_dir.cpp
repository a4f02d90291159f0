/*
 * Resolves both the folder and the temporary folder before comparing them, so that two spellings
 * of one place, such as a link and its target, agree. Resolution comes first because a parent and
 * a name taken from an unresolved path could describe the link instead of the folder behind it.
 */
#include "update/release_dir.hpp"

#include "platform/file_error.hpp"
#include "platform/file_operations.hpp"
#include "platform/utf8_text.hpp"
#include "update/staging_names.hpp"
#include "update/update_texts.hpp"

namespace update {

namespace {

// A folder that cannot be canonicalised is the system's error alone.
Result<std::filesystem::path> system_error_of(Result<std::filesystem::path> canonical) {
  if (!canonical) return platform::bare_failure(canonical.error());
  return canonical;
}

}  // namespace

Result<std::filesystem::path> check_release_dir(const std::filesystem::path& folder,
                                                const std::filesystem::path& temp_folder) {
  const std::filesystem::path resolved = TRY(system_error_of(platform::canonical_path(folder)));
  const std::filesystem::path temp = TRY(system_error_of(platform::canonical_path(temp_folder)));
  const std::string name = resolved.filename().native();
  // With /tmp as the temporary folder, /tmp/torvish-release-Ab12Cd passes, while
  // /tmp/old/torvish-release-Ab12Cd fails because its parent is /tmp/old.
  if (!resolved.has_parent_path() || resolved.parent_path() != temp ||
      !platform::is_valid_utf8(name) || !name.starts_with(kStagingPrefix)) {
    return fail(std::string(text::kInvalidUpdateFolder));
  }
  // The caller gets the path that was tested, not the one it passed in.
  return resolved;
}

}  // namespace update
