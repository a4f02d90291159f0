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

// received × 100 / total, rounded down and kept within 0–100; 0 when the
// total is 0.
std::uint8_t download_percent(std::uint64_t received, std::uint64_t total);

// Bytes per second over an interval: truncated; negative or not a number
// gives 0, too large the largest value.
std::uint64_t transfer_rate(double bytes, double seconds);

}  // namespace cloud
