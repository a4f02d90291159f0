#include "pack/unpack_progress.hpp"

#include "pack/unpack_texts.hpp"

namespace pack {

std::uint8_t unpack_percent(std::uint64_t done, std::uint64_t total) {
  // done < total ≤ 50,000, so the product cannot overflow.
  return static_cast<std::uint8_t>(10 + 85 * done / total);
}

void report_unpack_progress(const ImportStatus& status, std::uint8_t percent) {
  const auto shown = status.after_download ? static_cast<std::uint8_t>(percent / 4 + 75) : percent;
  status.reporter.report(kUnpackingText, shown);
}

}  // namespace pack
