#pragma once
// The checks of a build archive's entries before anything is unpacked: the
// link test, the one description, the path rules, duplicates by Unicode
// lower case and the declared total. Their outcome is the list of entries to
// unpack, in central-directory order.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/app_error.hpp"
#include "platform/zip_archive.hpp"

namespace pack {

inline constexpr std::uint64_t kMaxArchiveEntries = 50'000;
// 12 GiB: the most all entries together may declare and unpack to.
inline constexpr std::uint64_t kMaxUnpackedBytes = 12ull << 30;

struct PlannedEntry {
  std::uint64_t index = 0;  // in the central directory
  std::string relative;     // under the game folder, "/" between components
  bool folder = false;
  std::uint64_t size = 0;   // declared uncompressed size

  bool operator==(const PlannedEntry&) const = default;
};

// The checks of one entry after another, in central-directory order; the
// state they carry (the description seen, the paths met, the declared total)
// belongs to one archive.
class EntryChecker {
 public:
  // The entry to unpack; nothing for the description, which is not unpacked.
  Result<std::optional<PlannedEntry>> check(std::uint64_t index, const platform::ZipEntry& entry);

 private:
  Status add_declared_size(std::uint64_t size);

  bool description_seen_ = false;
  std::unordered_set<std::string> lower_case_paths_;
  std::uint64_t declared_total_ = 0;
};

// Opens and checks every entry in order; the first failure is the archive's.
Result<std::vector<PlannedEntry>> plan_entries(const platform::ZipArchive& archive);

}  // namespace pack
