/*
 * Asks Linux for the memory size in two independent ways, the MemTotal line of /proc/meminfo and
 * the sysinfo call. Either may fail without affecting the other; its figure is then empty.
 */
#include <sys/sysinfo.h>

#include <charconv>
#include <string_view>

#include "platform/files.hpp"
#include "platform/memory.hpp"

namespace platform {

namespace {

// "MemTotal:       16318508 kB" from /proc/meminfo.
std::optional<std::uint64_t> meminfo_total_kib() {
  auto text = read_whole_file("/proc/meminfo");
  if (!text) return std::nullopt;
  constexpr std::string_view key = "MemTotal:";
  const auto at = text->find(key);
  if (at == std::string::npos) return std::nullopt;
  // from_chars does not skip spaces, so the padding after the key is stepped over first, never
  // past the end of the text.
  const char* begin = text->data() + at + key.size();
  const char* end = text->data() + text->size();
  while (begin < end && *begin == ' ') ++begin;
  std::uint64_t kib = 0;
  auto [stop, error] = std::from_chars(begin, end, kib);
  // The unit must follow the number directly; a missing number, one too large for 64 bits or
  // another unit gives no figure.
  if (error != std::errc() || std::string_view(stop, end).substr(0, 3) != " kB") return std::nullopt;
  return kib;
}

std::optional<std::uint64_t> sysinfo_total_bytes() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return std::nullopt;
  // totalram counts blocks of mem_unit bytes, so 1000 blocks of 4096 make 4096000 bytes; a unit of
  // 0 is taken as single bytes.
  const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  return static_cast<std::uint64_t>(info.totalram) * unit;
}

}  // namespace

MemoryFigures query_memory() {
  return MemoryFigures{.installed_kib = meminfo_total_kib(), .total_bytes = sysinfo_total_bytes()};
}

}  // namespace platform
