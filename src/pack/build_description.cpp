/*
 * Finds the description entry, collects its bytes under a size cap and passes them to the parser,
 * which checks the name and version before a Build is returned.
 */
#include "pack/build_description.hpp"

#include <string>

#include "pack/archive_paths.hpp"
#include "pack/names.hpp"
#include "pack/unpack_texts.hpp"
#include "storage/unicode_text.hpp"

namespace pack {

namespace {

Result<std::uint64_t> find_description(const platform::ZipArchive& archive) {
  // Any failure of the first lookup leads to the second name, and the error reported is then that
  // of the second lookup.
  if (auto found = archive.find(kDescriptionName)) return found;
  return with_context(archive.find(kOlderDescriptionName), kMissingDescriptionText);
}

}  // namespace

Result<Build> parse_build_description(std::string_view bytes) {
  Build build = TRY_CONTEXT(kBadDescriptionText, storage::parse_record<Build>(bytes));
  if (storage::trim_white_space(build.name).empty() ||
      storage::count_scalar_values(build.name) > kMaxBuildNameCharacters) {
    return fail(kBadBuildNameText);
  }
  if (!is_valid_version_id(build.version)) return fail(kBadBuildVersionText);
  return build;
}

Result<Build> read_build_description(const platform::ZipArchive& archive) {
  const std::uint64_t index = TRY(find_description(archive));
  std::string bytes;
  auto read = archive.read_entry_data(index, [&](std::string_view piece) -> Status {
    // Keeping one byte over the limit is enough to tell that the data is too long: with 16,000
    // bytes held, a piece of 1,000 is cut to 385, which makes 16,385 and is refused.
    bytes.append(piece.substr(0, kMaxDescriptionBytes + 1 - bytes.size()));
    if (bytes.size() > kMaxDescriptionBytes) return fail(kDescriptionTooLargeText);
    return {};
  });
  if (!read) {
    // The sink's own refusal and the reader's data errors are shown alone.
    if (read.error().stage == platform::ZipReadError::Stage::open) {
      return std::unexpected(std::move(read.error().error).context(kMissingDescriptionText));
    }
    return std::unexpected(std::move(read.error().error));
  }
  return parse_build_description(bytes);
}

}  // namespace pack
