#include "user_maps/world_copy.hpp"

#include <system_error>

#include "pack/names.hpp"
#include "platform/folder_reader.hpp"
#include "platform/regular_file_copy.hpp"
#include "platform/utf8_text.hpp"
#include "storage/ascii_case.hpp"
#include "user_maps/map_texts.hpp"

namespace user_maps {

namespace fs = std::filesystem;

namespace {

std::unexpected<AppError> system_failure(const std::error_code& code) {
  return std::unexpected(AppError::system(code));
}

}  // namespace

bool is_session_lock(std::string_view name) {
  return storage::equals_ignoring_ascii_case(name, "session.lock");
}

Status copy_world_dir(const fs::path& source, const fs::path& target, bool top_level) {
  std::error_code made;
  fs::create_directories(target, made);
  if (made) return system_failure(made);
  auto reader = platform::FolderReader::open(source);
  if (!reader) return system_failure(reader.error());
  for (;;) {
    auto next = reader->next();
    if (!next) return system_failure(next.error());
    if (!*next) return {};
    const platform::FolderEntry& entry = **next;
    if (top_level && is_session_lock(entry.name)) continue;
    if (!pack::is_safe_file_name(platform::to_utf8_lossy(entry.name))) {
      return fail(texts::kUnsafeFileName);
    }
    const fs::path from = source / entry.name;
    const fs::path to = target / entry.name;
    switch (entry.kind) {
      case platform::EntryKind::link:
        return fail(texts::kLinkInWorld);
      case platform::EntryKind::other:
        return fail(texts::kSpecialFileInWorld);
      case platform::EntryKind::folder:
        TRY(copy_world_dir(from, to, false));
        break;
      case platform::EntryKind::regular_file:
        if (auto copied = platform::copy_regular_file(from, to); !copied) {
          return system_failure(copied.error());
        }
        break;
    }
  }
}

}  // namespace user_maps
