/*
 * Reduces the two memory figures to one number of megabytes, counting in 64 bits so that the
 * result is capped before it is narrowed.
 */
#include "platform/memory.hpp"

#include <algorithm>
#include <limits>

namespace platform {

std::uint32_t memory_megabytes(const MemoryFigures& figures) {
  std::uint64_t megabytes = 4096;
  if (figures.installed_kib && *figures.installed_kib >= 1'048'576) {
    // Rounds down: 16318508 KiB gives 15936.
    megabytes = *figures.installed_kib / 1024;
  } else if (figures.total_bytes && *figures.total_bytes != 0) {
    // 512 MiB in bytes gives 512, raised to 1024.
    megabytes = std::max<std::uint64_t>(*figures.total_bytes / 1'048'576, kMinMemoryMb);
  }
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(megabytes, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace platform
