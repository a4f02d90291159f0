/*
 * Ends the process with _exit, which flushes nothing itself, so the C++ and C streams are flushed
 * first.
 */
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/process_exit.hpp"

namespace platform {

void ignore_broken_pipe_signal() { ::signal(SIGPIPE, SIG_IGN); }

void exit_process(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace platform
