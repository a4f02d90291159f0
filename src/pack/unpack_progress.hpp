#pragma once
// How unpacking a build archive reports its progress. The unpacking never
// touches the status record itself: its caller hands in a reporter bound to
// the record under the state word of the operation it serves.

#include <cstdint>
#include <string_view>

namespace pack {

class UnpackReporter {
 public:
  virtual ~UnpackReporter() = default;
  // One status report: a message and a percent of 0–100.
  virtual void report(std::string_view message, std::uint8_t percent) = 0;
};

// The status sink of the current build's import.
struct ImportStatus {
  UnpackReporter& reporter;
  // Set when the archive was just downloaded from the site, whose transfer
  // filled 0–75 %: the import then reports within 76–100 %.
  bool after_download = false;
};

// The unpacking percent `p` (10–94) as the import reports it: p itself, or
// p / 4 + 75 after a download.
void report_unpack_progress(const ImportStatus& status, std::uint8_t percent);

// 10 + 85 · done / total, rounded down: the percent after `done` of `total`
// entries; `done` is below `total`.
std::uint8_t unpack_percent(std::uint64_t done, std::uint64_t total);

// Every 25th entry is reported, beginning with the first.
inline constexpr std::uint64_t kEntriesPerReport = 25;

}  // namespace pack
