#pragma once
// The machine's memory size, as the settings' memory limit is bounded by it.

#include <cstdint>
#include <optional>

namespace platform {

// The least memory, in MB, the game is ever given or the machine is taken to have.
inline constexpr std::uint32_t kMinMemoryMb = 1024;

// What the system says about its memory; a query that failed is empty.
struct MemoryFigures {
  std::optional<std::uint64_t> installed_kib;  // memory the machine has
  std::optional<std::uint64_t> total_bytes;    // memory the system can use
};

MemoryFigures query_memory();

// The memory in MB: the installed figure when it is at least 1 GiB, else the
// usable total raised to at least kMinMemoryMb, else 4096 when neither is known;
// never above the largest 32-bit value.
std::uint32_t memory_megabytes(const MemoryFigures& figures);

}  // namespace platform
