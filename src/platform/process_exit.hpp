#pragma once
// How the launcher process starts and leaves: signals it ignores, and an exit
// that runs no static destructor, so that detached threads never meet one.

namespace platform {

// A peer that closes its end of a socket or pipe gives an error, not a death.
void ignore_broken_pipe_signal();

// Flushes the standard streams and ends the process with `code` at once.
[[noreturn]] void exit_process(int code);

}  // namespace platform
