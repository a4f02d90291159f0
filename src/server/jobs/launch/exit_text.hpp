#pragma once
// How the end of a game process reads in the status record.

#include <string>

#include "platform/platform.hpp"
#include "platform/process.hpp"

namespace server {

// "exit code: 1"; a death by a signal as the process layer writes it
// ("signal: 9 (SIGKILL)"). Where exit codes are 32 bits wide, a code with the
// highest bit set is a system status and is written in hex ("0xc0000005").
std::string exit_text(const platform::ExitStatus& status, const platform::Platform& system);

}  // namespace server
