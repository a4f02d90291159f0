#include "user_maps/world_copy.hpp"

#include <optional>

#include "pack/names.hpp"
#include "platform/file_error.hpp"
#include "platform/file_operations.hpp"
#include "platform/open_folder.hpp"
#include "platform/regular_file_copy.hpp"
#include "platform/utf8_text.hpp"
#include "storage/ascii_case.hpp"
#include "user_maps/map_texts.hpp"

namespace user_maps {

namespace fs = std::filesystem;

namespace {

using platform::EntryKind;

// The launcher fills the copied folder and may have to delete it, and the
// game writes in its world: whatever else a folder's mode says, its owner
// may read, write and enter it.
constexpr unsigned kOwnerAll = 0700;
// What a copy keeps of a mode, as for files: no set-id or sticky bits.
constexpr unsigned kPermissionBits = 0777;

// What a copy cannot keep, by the kind of an entry.
std::optional<const char*> refusal_of(EntryKind kind) {
  if (kind == EntryKind::link) return texts::kLinkInWorld;
  if (kind == EntryKind::other) return texts::kSpecialFileInWorld;
  return std::nullopt;
}

Status copy_tree(const platform::OpenFolder& source, const platform::OpenFolder& target,
                 bool top_level, const ListedFolderHook& listed) {
  auto entries = source.entries();
  if (!entries) return platform::bare_failure(entries.error());
  if (listed) listed(source.path());
  for (const platform::FolderEntry& entry : *entries) {
    if (top_level && is_session_lock(entry.name)) continue;
    if (!pack::is_safe_file_name(platform::to_utf8_lossy(entry.name))) {
      return fail(texts::kUnsafeFileName);
    }
    if (auto refused = refusal_of(entry.kind)) return fail(*refused);
    auto opened = source.open_entry(entry.name);
    if (!opened) return platform::bare_failure(opened.error());
    // Changed since the listing, by another program: refused as what it is
    // now, a plain file or folder in the place of the other as a special one.
    if (opened->kind() != entry.kind) {
      return fail(refusal_of(opened->kind()).value_or(texts::kSpecialFileInWorld));
    }
    if (entry.kind == EntryKind::folder) {
      auto made = target.make_folder(entry.name, (opened->mode() & kPermissionBits) | kOwnerAll);
      if (!made) return platform::bare_failure(made.error());
      TRY(copy_tree(std::move(*opened).into_folder(), *made, false, listed));
    } else if (auto copied = platform::copy_regular_file(*opened, target, entry.name); !copied) {
      return platform::bare_failure(copied.error());
    }
  }
  return {};
}

}  // namespace

bool is_session_lock(std::string_view name) {
  return storage::equals_ignoring_ascii_case(name, "session.lock");
}

Status copy_world_dir(const fs::path& source, const fs::path& target, bool top_level,
                      const ListedFolderHook& listed) {
  if (auto made = platform::system_file_operations().create_folders(target.parent_path()); !made) {
    return platform::bare_failure(made.error());
  }
  auto world = platform::OpenFolder::open(source);
  if (!world) return platform::bare_failure(world.error());
  auto mode = world->mode();
  if (!mode) return platform::bare_failure(mode.error());
  auto parent = platform::OpenFolder::open(target.parent_path());
  if (!parent) return platform::bare_failure(parent.error());
  auto copy =
      parent->make_folder(target.filename().string(), (*mode & kPermissionBits) | kOwnerAll);
  if (!copy) return platform::bare_failure(copy.error());
  return copy_tree(*world, *copy, top_level, listed);
}

}  // namespace user_maps
