/*
 * Receives a reply body piece by piece into a temporary file while counting and hashing it. The
 * head must come first, since it creates the file; after the transfer the caller uses
 * rethrow_escaped, flush and commit.
 */
#include "cloud/streamed_file.hpp"

namespace cloud {

// The digest kind is read from options_, which is declared before hasher_ and so is already
// filled.
StreamedFile::StreamedFile(Options options)
    : options_(std::move(options)), hasher_(options_.digest) {}

Status StreamedFile::on_head(const HttpHead& head) {
  if (head.status != 200) return fail("reply status is not 200");
  std::error_code error;
  std::filesystem::create_directories(options_.folder, error);
  if (error) return std::unexpected(AppError::system(error));
  temp_.emplace(TRY(platform::TempFile::create_in(options_.folder)));
  return {};
}

Status StreamedFile::on_data(std::string_view bytes) {
  if (!temp_) return fail("reply body before its head");
  // Subtracting cannot wrap, as received_ never passes the limit. With a limit of 10 and 8
  // received, 2 more bytes fit and 3 are refused.
  if (bytes.size() > options_.byte_limit - received_) return std::unexpected(options_.over_limit);
  TRY(temp_->write(bytes));
  received_ += bytes.size();
  hasher_.update(bytes);
  if (options_.on_received) {
    // An exception must not unwind through the HTTP library.
    try {
      options_.on_received(bytes.size());
    } catch (...) {
      escaped_ = std::current_exception();
      return fail("transfer stopped");
    }
  }
  return {};
}

void StreamedFile::rethrow_escaped() const {
  if (escaped_) std::rethrow_exception(escaped_);
}

Status StreamedFile::flush() {
  if (!temp_) return fail("no file was received");
  return temp_->flush();
}

Status StreamedFile::commit(const std::filesystem::path& target) {
  if (!temp_) return fail("no file was received");
  return temp_->commit(target);
}

}  // namespace cloud
