/*
 * Unpacks the system's native libraries from a jar into one flat folder. extract_natives opens the
 * jar, walks its entries in index order, lets is_native_library choose and hands each chosen entry
 * to copy_entry, which streams it to disk. The two error texts keep a jar that cannot be opened
 * apart from one that cannot be read as a ZIP.
 */
#include "game/natives.hpp"

#include <fmt/format.h>

#include <optional>

#include "pack/names.hpp"
#include "platform/open_file.hpp"
#include "platform/utf8_text.hpp"
#include "platform/zip_archive.hpp"

namespace game {

namespace {

// A name without a slash is returned whole, and one ending in a slash gives an empty name. The
// result is a view into the entry's name and must not outlive it.
std::string_view file_name_of(std::string_view entry_name) {
  const std::size_t slash = entry_name.rfind('/');
  return slash == std::string_view::npos ? entry_name : entry_name.substr(slash + 1);
}

bool is_native_library(const platform::ZipEntry& entry, const platform::Platform& system) {
  const std::string_view file_name = file_name_of(entry.name);
  if (!pack::is_safe_file_name(std::string(file_name))) return false;
  if (entry.name.ends_with('/') || entry.name.ends_with('\\') || entry.is_symbolic_link) {
    return false;
  }
  // The comparison is exact, letter case included.
  return file_name.ends_with(system.native_library_suffix);
}

// Writing the target fails with the system error alone; reading the entry
// with the jar's text over the ZIP reader's error.
Status copy_entry(const platform::ZipArchive& archive, std::uint64_t index,
                  const std::filesystem::path& jar, const std::filesystem::path& target) {
  auto file = platform::OpenFile::create_or_truncate(target);
  if (!file) return std::unexpected(AppError::system(file.error()));
  // An error returned by the callback comes back through read_entry, where it could not be told
  // from a failure of the archive itself. Keeping a copy here preserves the difference.
  std::optional<AppError> write_error;
  auto read = archive.read_entry(index, [&](std::string_view bytes) -> Status {
    if (auto written = file->write_all(bytes); !written) {
      write_error = AppError::system(written.error());
      return std::unexpected(*write_error);
    }
    return {};
  });
  // This must come before the read result is used, or a full disk would be reported as an
  // unreadable jar.
  if (write_error) return std::unexpected(std::move(*write_error));
  return with_context(std::move(read), unreadable_natives_error(jar));
}

}  // namespace

std::string missing_native_library_error(const std::filesystem::path& jar) {
  return fmt::format("Отсутствует системная библиотека {}", platform::path_text_lossy(jar));
}

std::string unreadable_natives_error(const std::filesystem::path& jar) {
  return fmt::format("Не читается архив системной библиотеки {}", platform::path_text_lossy(jar));
}

Status extract_natives(const std::filesystem::path& jar,
                       const std::filesystem::path& natives_folder,
                       const platform::Platform& system) {
  auto file = platform::OpenFile::open_for_reading(jar);
  if (!file) {
    return std::unexpected(
        AppError::system(file.error()).context(missing_native_library_error(jar)));
  }
  const auto archive =
      TRY_CONTEXT(unreadable_natives_error(jar), platform::ZipArchive::open(std::move(*file)));
  for (std::uint64_t index = 0; index < archive.entry_count(); ++index) {
    const auto entry = TRY_CONTEXT(unreadable_natives_error(jar), archive.entry(index));
    if (!is_native_library(entry, system)) continue;
    const auto target = natives_folder / std::string(file_name_of(entry.name));
    // The first failure ends the extraction, and files copied before it stay in the folder.
    TRY(copy_entry(archive, index, jar, target));
  }
  return {};
}

}  // namespace game
