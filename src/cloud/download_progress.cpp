#include "cloud/download_progress.hpp"

#include <limits>

namespace cloud {

std::uint8_t download_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return 0;
  if (received >= total) return 100;
  // The product is taken in 128 bits so that no size can overflow it.
  __extension__ using Wide = unsigned __int128;
  return static_cast<std::uint8_t>(static_cast<Wide>(received) * 100 / total);
}

std::uint64_t transfer_rate(double bytes, double seconds) {
  const double rate = bytes / seconds;
  if (!(rate > 0)) return 0;
  if (rate >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rate);
}

}  // namespace cloud
