#include "game/natives.hpp"

#include <fmt/format.h>

#include "pack/names.hpp"
#include "platform/open_file.hpp"
#include "platform/utf8_text.hpp"
#include "platform/zip_archive.hpp"

namespace game {

namespace {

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
  return file_name.ends_with(system.native_library_suffix);
}

Status copy_entry(const platform::ZipArchive& archive, std::uint64_t index,
                  const std::filesystem::path& target) {
  auto file = platform::OpenFile::create_or_truncate(target);
  if (!file) return std::unexpected(AppError::system(file.error()));
  return archive.read_entry(index, [&](std::string_view bytes) -> Status {
    if (auto written = file->write_all(bytes); !written) {
      return std::unexpected(AppError::system(written.error()));
    }
    return {};
  });
}

}  // namespace

std::string missing_native_library_error(const std::filesystem::path& jar) {
  return fmt::format("Отсутствует системная библиотека {}", platform::path_text_lossy(jar));
}

Status extract_natives(const std::filesystem::path& jar,
                       const std::filesystem::path& natives_folder,
                       const platform::Platform& system) {
  auto file = platform::OpenFile::open_for_reading(jar);
  if (!file) {
    return std::unexpected(
        AppError::system(file.error()).context(missing_native_library_error(jar)));
  }
  auto archive = platform::ZipArchive::open(std::move(*file));
  if (!archive) return std::unexpected(std::move(archive.error()));
  for (std::uint64_t index = 0; index < archive->entry_count(); ++index) {
    auto entry = archive->entry(index);
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (!is_native_library(*entry, system)) continue;
    const auto target = natives_folder / std::string(file_name_of(entry->name));
    if (auto copied = copy_entry(*archive, index, target); !copied) return copied;
  }
  return {};
}

}  // namespace game
