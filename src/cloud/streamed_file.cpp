#include "cloud/streamed_file.hpp"

namespace cloud {

StreamedFile::StreamedFile(Options options)
    : options_(std::move(options)), hasher_(options_.digest) {}

Status StreamedFile::on_head(const HttpHead& head) {
  if (head.status != 200) return fail("reply status is not 200");
  std::error_code error;
  std::filesystem::create_directories(options_.folder, error);
  if (error) return std::unexpected(AppError::system(error));
  auto created = platform::TempFile::create_in(options_.folder);
  if (!created) return std::unexpected(AppError::system(created.error()));
  temp_.emplace(std::move(*created));
  return {};
}

Status StreamedFile::on_data(std::string_view bytes) {
  if (!temp_) return fail("reply body before its head");
  if (bytes.size() > options_.byte_limit - received_) return std::unexpected(options_.over_limit);
  if (auto put = temp_->write(bytes); !put) return std::unexpected(AppError::system(put.error()));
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
  if (auto flushed = temp_->flush(); !flushed) {
    return std::unexpected(AppError::system(flushed.error()));
  }
  return {};
}

Status StreamedFile::commit(const std::filesystem::path& target) {
  if (!temp_) return fail("no file was received");
  if (auto moved = temp_->commit(target); !moved) {
    return std::unexpected(AppError::system(moved.error()));
  }
  return {};
}

}  // namespace cloud
