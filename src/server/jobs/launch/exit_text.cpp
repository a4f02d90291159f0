/*
 * Writes 32-bit exit codes as unsigned numbers and leaves other endings to the status itself.
 */
#include "server/jobs/launch/exit_text.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace server {

std::string exit_text(const platform::ExitStatus& status, const platform::Platform& system) {
  if (status.exit_code && system.wide_exit_codes) {
    // A code held as -1073741819 becomes 0xc0000005 here.
    const auto code = static_cast<std::uint32_t>(*status.exit_code);
    if ((code & 0x80000000u) != 0) return fmt::format("exit code: {:#x}", code);
    return fmt::format("exit code: {}", code);
  }
  return status.describe();
}

}  // namespace server
