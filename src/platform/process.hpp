#pragma once
// Child processes started from an argument vector, never through a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_error.hpp"
#include "platform/open_file.hpp"

namespace platform {

// How a child process ended: with an exit code, or killed by a signal.
struct ExitStatus {
  std::optional<int> exit_code;
  int signal = 0;  // set when there is no exit code
  bool core_dumped = false;

  bool success() const { return exit_code == 0; }
  // "exit code: 1", or "signal: 9 (SIGKILL)" for a death by signal.
  std::string describe() const;
};

struct ProcessOptions {
  // The program's path, not looked up on PATH; a relative path is taken from
  // the launcher's current folder, not from the working folder.
  std::filesystem::path program;
  // The arguments after the program's own name, each passed as it is.
  std::vector<std::string> arguments = {};
  // Empty: the launcher's own current folder.
  std::filesystem::path working_folder = {};
  // Receives both standard output and standard error; without it they go to
  // the null device. Standard input is always the null device.
  const OpenFile* output = nullptr;
  // The child gets the launcher's own three standard streams instead, as a
  // copy of the launcher started by itself needs; `output` is then unused.
  bool inherit_standard_streams = false;
};

// A started child. The child gets the launcher's environment, default signal
// handling and no descriptor other than its three standard streams. Dropping
// the value neither waits for the child nor ends it.
class ChildProcess {
 public:
  static Result<ChildProcess> start(const ProcessOptions& options);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() = default;

  int id() const { return pid_; }
  // Waits until the child has ended. A second call gives the same status.
  Result<ExitStatus> wait();
  // The status when the child has ended, nothing while it still runs; never blocks.
  Result<std::optional<ExitStatus>> try_wait();
  // Ends the child at once, giving it no chance to refuse. A child that has
  // already been waited for is left alone.
  Status kill();

 private:
  explicit ChildProcess(int pid) : pid_(pid) {}
  // Records the status that waitpid reported.
  ExitStatus record_end(int status);
  int pid_;
  std::optional<ExitStatus> ended_;
};

}  // namespace platform
