#include "update/release_file.hpp"

#include "platform/digest.hpp"
#include "update/update_texts.hpp"

namespace update {

Status verify_release_file(const std::filesystem::path& path, const Release& release) {
  // The digest reader looks at the length first and reads nothing of a file
  // longer than the limit; it reads at most one byte past it.
  auto digest = TRY(platform::digest_file(path, platform::DigestKind::sha256, release.bytes));
  if (!digest) {
    return std::unexpected(
        AppError::system(std::make_error_code(std::errc::no_such_file_or_directory)));
  }
  if (digest->length != release.bytes || !digest->hex) {
    return fail(std::string(text::kUnexpectedUpdateSize));
  }
  if (*digest->hex != release.sha256) return fail(std::string(text::kChecksumMismatch));
  return {};
}

}  // namespace update
