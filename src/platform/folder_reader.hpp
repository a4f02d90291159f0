#pragma once
// Reading a folder's entries one by one with the type of each entry as the
// entry itself is (a link is reported as a link, never followed).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace platform {

enum class EntryKind { folder, regular_file, link, other };  // other: pipes, sockets, devices

struct FolderEntry {
  std::string name;  // the raw bytes the system gave; not always valid UTF-8
  EntryKind kind;
};

class FolderReader {
 public:
  static std::expected<FolderReader, std::error_code> open(const std::filesystem::path& folder);

  FolderReader(FolderReader&& other) noexcept;
  FolderReader& operator=(FolderReader&&) = delete;
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  ~FolderReader();

  // The next entry in the system's order, "." and ".." left out; none at
  // the end. An entry whose type cannot be read is an error.
  std::expected<std::optional<FolderEntry>, std::error_code> next();

 private:
  explicit FolderReader(void* listing) : listing_(listing) {}
  void* listing_;  // the system's DIR, owned
};

}  // namespace platform
