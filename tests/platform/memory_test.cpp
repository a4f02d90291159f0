#include "platform/memory.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MemorySize, InstalledThenTotalThenDefaultAndNeverBelow1024) {
  struct Case {
    platform::MemoryFigures figures;
    std::uint32_t megabytes;
  };
  constexpr std::uint64_t MiB = 1'048'576;
  const Case cases[] = {
      {{16'777'216, 1}, 16384},                     // 16 GiB installed
      {{1'048'576, std::nullopt}, 1024},            // exactly 1 GiB installed
      {{1'048'575, 3000 * MiB}, 3000},              // under 1 GiB: the total instead
      {{512 * 1024, 768 * MiB}, 1024},              // 768 MiB total is raised
      {{std::nullopt, 768 * MiB}, 1024},
      {{std::nullopt, 8192 * MiB + MiB - 1}, 8192},  // rounded down
      {{std::nullopt, 0}, 4096},                    // a total of 0 is no answer
      {{std::nullopt, std::nullopt}, 4096},
      {{5'000'000'000'000, std::nullopt}, 4'294'967'295u},  // cut to 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::memory_megabytes(c.figures), c.megabytes)
        << c.figures.installed_kib.value_or(0) << " " << c.figures.total_bytes.value_or(0);
  }
}

// Linux gives the same figure through /proc/meminfo (in KiB) and sysinfo
// (in its own unit): a parse or unit slip shows as a difference.
TEST(MemorySize, BothOfThisMachinesFiguresNameTheSameMemory) {
  const auto figures = platform::query_memory();
  ASSERT_TRUE(figures.installed_kib);
  ASSERT_TRUE(figures.total_bytes);
  EXPECT_EQ(*figures.installed_kib * 1024, *figures.total_bytes);
}

}  // namespace
