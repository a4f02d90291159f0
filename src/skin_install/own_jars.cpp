/*
 * Tells the launcher's jars from the player's: by name when looking for foreign copies, by SHA-512
 * before remove_own_jar deletes anything. A file the player put under the launcher's name thus
 * isn't foreign, yet its digest differs from the receipt's and it stays.
 */
#include "skin_install/own_jars.hpp"

#include "platform/files.hpp"
#include "skin_install/verified_download.hpp"
#include "storage/ascii_case.hpp"

namespace skin_install {

bool is_foreign_skin_loader_jar(const std::filesystem::path& folder,
                                const platform::FolderEntry& entry, bool second_name_own) {
  const std::string name = cloud::lowered_entry_name(entry);
  if (name == storage::ascii_lowercase(kOwnJarName)) return false;
  if (second_name_own && name == storage::ascii_lowercase(kSecondOwnJarName)) return false;
  return cloud::is_skin_loader_jar(folder, entry);
}

Status delete_file(const std::filesystem::path& path) {
  auto removed = platform::remove_file(path);
  if (!removed) return std::unexpected(AppError::system(removed.error()));
  return {};
}

Result<bool> matches_receipt(const std::filesystem::path& jar,
                             const std::optional<Receipt>& receipt) {
  if (!receipt) return false;
  return file_sha512_matches(jar, receipt->sha512);
}

Status remove_own_jar(const std::filesystem::path& jar, const std::optional<Receipt>& receipt) {
  // Without a receipt the match is false, so nothing is deleted; a failed read returns its error
  // before the deletion.
  if (!TRY(matches_receipt(jar, receipt))) return {};
  return delete_file(jar);
}

}  // namespace skin_install
