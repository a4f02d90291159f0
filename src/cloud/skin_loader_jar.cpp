/*
 * Finds the skin mod's jar by testing the entries of a folder one by one. first_folder_entry walks
 * the listing and leaves the decision to the test it is given, for which is_skin_loader_jar has
 * the right signature.
 */
#include "cloud/skin_loader_jar.hpp"

#include <string_view>

#include "platform/system.hpp"
#include "platform/utf8_text.hpp"
#include "storage/ascii_case.hpp"

namespace cloud {

namespace fs = std::filesystem;

std::string lowered_entry_name(const platform::FolderEntry& entry) {
  return storage::ascii_lowercase(platform::to_utf8_lossy(entry.name));
}

bool is_skin_loader_jar(const fs::path& folder, const platform::FolderEntry& entry) {
  const std::string name = lowered_entry_name(entry);
  if (name.find("customskinloader") == std::string::npos) return false;
  // A name whose only '.' is its first character has no extension.
  const auto dot = name.rfind('.');
  // "CustomSkinLoader.JAR" passes after lower-casing, while "customskinloader.jar.disabled" ends
  // in "disabled" and does not.
  if (dot == std::string::npos || dot == 0 || std::string_view(name).substr(dot + 1) != "jar") {
    return false;
  }
  // The disk is asked last, and with the raw name, since the lossy text may not name the real
  // file.
  return platform::is_regular_file_following_links(folder / entry.name);
}

std::optional<platform::FolderEntry> first_folder_entry(const fs::path& folder,
                                                        const FolderEntryTest& test) {
  for (platform::FolderEntry& entry : platform::readable_folder_entries(folder)) {
    if (test(folder, entry)) return std::move(entry);
  }
  return std::nullopt;
}

}  // namespace cloud
