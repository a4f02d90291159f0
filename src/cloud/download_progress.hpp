#pragma once
// The figures of one transfer: bytes received of the total and, when it was
// measured, the current rate.

#include <cstdint>
#include <optional>

namespace cloud {

struct DownloadProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::optional<std::uint64_t> bytes_per_second = std::nullopt;  // "bytesPerSecond" when measured
};

}  // namespace cloud
