#pragma once
// A build archive becomes an instance folder: <root>/instances/<sha256>/
// with build.json and the unpacked game folder, where <sha256> is the digest
// of the archive file. An instance that is already there is reused as it is;
// a new one is assembled in a temporary folder beside it, flushed to the
// storage device and renamed into place, so that readers and a power loss
// see either no instance or a complete one. After a failure only the
// instances folder is left of what this wrote.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pack/installed.hpp"
#include "pack/unpack_progress.hpp"
#include "platform/app_error.hpp"

namespace pack {

// The temporary folder in the instances folder that a new instance is
// assembled in: this prefix and six random letters or digits.
inline constexpr std::string_view kImportFolderPrefix = ".import-";

struct UnpackConfig {
  // Threads that write the files of one archive at once.
  unsigned workers = 8;
  // Told the length of every piece of an archive read from the disk for its
  // digest; tests count the reads with it.
  std::function<void(std::size_t bytes)> on_digest_read = {};
};

// The archive to unpack, and its SHA-256 when the caller has just computed
// it from the file's bytes (a checked download into the launcher's own
// cache), so that the file is not read once more for it.
struct BuildArchive {
  BuildArchive(std::filesystem::path file, std::optional<std::string> digest = std::nullopt)
      : path(std::move(file)), sha256(std::move(digest)) {}

  std::filesystem::path path;
  std::optional<std::string> sha256;  // 64 lowercase hex digits
};

// The current build: root is the managed folder, else the data folder.
// Reports the check, the unpacking and the installed build (unpack_texts.hpp).
Result<Installed> import_build_archive(const std::filesystem::path& root,
                                       const BuildArchive& archive,
                                       const ImportStatus& status, const UnpackConfig& config = {});

// A catalog map's archive: root is the staging folder of its install.
// Reports the check, the unpacking and the files made ready (unpack_texts.hpp).
Result<Installed> unpack_catalog_build(const std::filesystem::path& root,
                                       const BuildArchive& archive,
                                       UnpackReporter& reporter, const UnpackConfig& config = {});

}  // namespace pack
