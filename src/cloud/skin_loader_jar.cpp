#include "cloud/skin_loader_jar.hpp"

#include <string_view>

#include "platform/folder_entries.hpp"
#include "platform/system.hpp"
#include "platform/utf8_text.hpp"
#include "storage/ascii_case.hpp"

namespace cloud {

namespace fs = std::filesystem;

std::string lowered_entry_name(const fs::directory_entry& entry) {
  return storage::ascii_lowercase(platform::to_utf8_lossy(entry.path().filename().native()));
}

bool is_skin_loader_jar(const FolderEntry& entry) {
  if (!entry) return false;
  const std::string name = lowered_entry_name(*entry);
  if (name.find("customskinloader") == std::string::npos) return false;
  // A name whose only '.' is its first character has no extension.
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || std::string_view(name).substr(dot + 1) != "jar") {
    return false;
  }
  return platform::is_regular_file_following_links(entry->path());
}

std::optional<fs::directory_entry> first_folder_entry(
    const fs::path& folder, const std::function<bool(const FolderEntry&)>& test) {
  auto names = platform::folder_entry_names(folder);
  if (!names) return std::nullopt;
  for (const platform::FolderEntryName& name : *names) {
    // An entry that cannot be read is skipped; the listing goes on after it.
    if (!name) continue;
    std::error_code error;
    fs::directory_entry entry(folder / *name, error);
    if (error) continue;
    if (test(entry)) return entry;
  }
  return std::nullopt;
}

}  // namespace cloud
