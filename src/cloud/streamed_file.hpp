#pragma once
// A reply body streamed into a temporary file in the target's folder, hashed
// as it arrives and held to a byte limit, so no file is ever held in memory
// whole and the target changes only by the final rename.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cloud/http_client.hpp"
#include "platform/digest.hpp"
#include "platform/files.hpp"

namespace cloud {

class StreamedFile final : public BodySink {
 public:
  struct Options {
    std::filesystem::path folder;  // not empty
    platform::DigestKind digest = platform::DigestKind::sha1;
    // A body longer than this is refused with `over_limit` before the piece
    // that would pass it is written.
    std::uint64_t byte_limit = 0;
    AppError over_limit = AppError::message("reply body too long");
    // Told the length of every piece after it was written. An exception it
    // throws stops the transfer and is thrown again by `rethrow_escaped`.
    std::function<void(std::uint64_t bytes)> on_received = {};
  };

  explicit StreamedFile(Options options);

  // A status other than 200 stops the transfer before anything is made on
  // disk; the caller reads the status from the reply and says what it means.
  // Otherwise the folder and its missing ancestors are made, then the file.
  Status on_head(const HttpHead& head) override;
  Status on_data(std::string_view bytes) override;

  // Call once the transfer has ended, outside the HTTP library.
  void rethrow_escaped() const;

  bool has_file() const { return temp_.has_value(); }
  std::uint64_t received() const { return received_; }
  // Ends the digest: call once, after the transfer.
  std::string digest_hex() { return hasher_.hex(); }
  Status flush();
  // Moves the file over `target`; a file dropped without this is removed.
  Status commit(const std::filesystem::path& target);

 private:
  Options options_;
  std::optional<platform::TempFile> temp_;
  std::uint64_t received_ = 0;
  platform::Hasher hasher_;
  std::exception_ptr escaped_;
};

}  // namespace cloud
