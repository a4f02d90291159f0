/*
 * Moves whole files between disk and memory for the JSON load and save templates. Reading treats a
 * missing file as a normal empty answer and other failures as errors that name the path. Writing
 * fills a temporary file and commits it onto the target as the last step.
 */
#include "storage/json_store.hpp"

#include <fmt/format.h>

#include "platform/utf8_text.hpp"

namespace storage {

namespace fs = std::filesystem;

namespace {

// Paths in error texts are shown as text, whatever bytes the file system holds.
std::string path_text(const fs::path& path) { return platform::path_text_lossy(path); }

}  // namespace

AppError unreadable_file_error(const fs::path& path, AppError cause) {
  return std::move(cause).context(fmt::format("Не читается файл {}", path_text(path)));
}

Result<std::optional<std::string>> read_existing_file(const fs::path& path) {
  auto bytes = platform::read_whole_file(path);
  if (bytes) return std::optional<std::string>(std::move(*bytes));
  if (platform::is_missing_path_error(bytes.error())) return std::optional<std::string>();
  return std::unexpected(unreadable_file_error(path, AppError::system(bytes.error())));
}

Status save_file_atomically(const fs::path& target, std::string_view bytes, unsigned mode) {
  const fs::path name = target.filename();
  // A path such as "data/" has an empty file name, so it is refused before any folder is created.
  if (target.empty() || name.empty() || name == "." || name == "..") {
    return fail("Не указан рабочий каталог.");
  }
  fs::path folder = target.parent_path();
  // A bare "accounts.json" has no parent path; its folder is the current one.
  if (folder.empty()) folder = ".";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(AppError::system(error));

  auto temp = TRY(platform::TempFile::create_in(folder, mode));
  TRY(temp.write(bytes));
  TRY(temp.flush());
  // Earlier failures return before this point, so the target is not replaced by partly written
  // bytes.
  TRY_CONTEXT(fmt::format("Не сохраняется файл {}", path_text(target)), temp.commit(target));
  return {};
}

}  // namespace storage
