/*
 * Walks the archive's directory once and builds the list that extraction works from. One
 * EntryChecker sees the entries in turn, so its duplicate and total checks cover the whole
 * archive, and the first refusal ends the walk without a plan.
 */
#include "pack/entry_plan.hpp"

#include "pack/archive_paths.hpp"
#include "pack/unpack_texts.hpp"
#include "storage/unicode_text.hpp"

namespace pack {

Result<std::optional<PlannedEntry>> EntryChecker::check(std::uint64_t index,
                                                        const platform::ZipEntry& entry) {
  const std::string name = normalise_entry_name(entry.name);
  // Tested before the description name, so a link called harbor.json is refused too.
  if (entry.is_symbolic_link) return fail(kLinkEntryText);
  if (is_description_name(name)) {
    // Both description names share this flag: an archive holding one of each is refused.
    if (description_seen_) return fail(kSecondDescriptionText);
    description_seen_ = true;
    return std::optional<PlannedEntry>();
  }
  auto relative = check_archive_entry_path(name);
  if (!relative) return std::unexpected(bad_archive_path_error(name, std::move(relative.error())));
  // The path has no trailing slash here, so the file "mods/a" and the folder "mods/A/" count as
  // duplicates.
  if (!lower_case_paths_.insert(storage::unicode_lowercase(*relative)).second) {
    return std::unexpected(archive_duplicate_path_error(name));
  }
  TRY(add_declared_size(entry.size));
  return PlannedEntry{.index = index,
                      .relative = std::move(*relative),
                      .folder = is_folder_entry_name(entry.name),
                      .size = entry.size};
}

Status EntryChecker::add_declared_size(std::uint64_t size) {
  // Compared by subtraction before adding, because an unsigned sum would wrap round to a small
  // total and pass the limit below.
  if (size > UINT64_MAX - declared_total_) return fail(kDeclaredTotalOverflowText);
  declared_total_ += size;
  if (declared_total_ > kMaxUnpackedBytes) return fail(kDeclaredTotalTooLargeText);
  return {};
}

Result<std::vector<PlannedEntry>> plan_entries(const platform::ZipArchive& archive) {
  EntryChecker checker;
  std::vector<PlannedEntry> plan;
  const std::uint64_t count = archive.entry_count();
  plan.reserve(count);
  for (std::uint64_t index = 0; index < count; ++index) {
    TRY(archive.check_opens(index));
    const platform::ZipEntry entry = TRY(archive.entry(index));
    if (auto planned = TRY(checker.check(index, entry))) plan.push_back(std::move(*planned));
  }
  return plan;
}

}  // namespace pack
