#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.hpp"
#include "platform/time_zone.hpp"

namespace platform {

std::string ExitStatus::describe() const {
  if (exit_code) return fmt::format("exit code: {}", *exit_code);
  const char* name = sigabbrev_np(signal);
  std::string text = name != nullptr ? fmt::format("signal: {} (SIG{})", signal, name)
                                     : fmt::format("signal: {}", signal);
  if (core_dumped) text += " (core dumped)";
  return text;
}

namespace {

// The spawn attributes and file actions, released however the start ends.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Returns 0 or the error number of the first call that failed.
  int prepare(const ProcessOptions& options) {
    // Signals the launcher ignores (SIGPIPE) or blocks must not reach the child so.
    sigset_t all_signals;
    sigset_t no_signals;
    sigfillset(&all_signals);
    sigemptyset(&no_signals);
    const int steps[] = {
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
        posix_spawnattr_setsigdefault(&attributes_, &all_signals),
        posix_spawnattr_setsigmask(&attributes_, &no_signals),
        options.inherit_standard_streams ? 0 : redirect_standard_streams(options.output),
        // Descriptors that some library opened without close-on-exec stay behind too.
        posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1),
        options.working_folder.empty()
            ? 0
            : posix_spawn_file_actions_addchdir_np(&actions_, options.working_folder.c_str()),
    };
    for (int result : steps) {
      if (result != 0) return result;
    }
    return 0;
  }

  // Standard input from the null device, output and errors into `output` or
  // the null device.
  int redirect_standard_streams(const OpenFile* output) {
    const int outputs = output != nullptr ? output->descriptor() : -1;
    const int steps[] = {
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
        outputs >= 0
            ? posix_spawn_file_actions_adddup2(&actions_, outputs, STDOUT_FILENO)
            : posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0),
        posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO),
    };
    for (int result : steps) {
      if (result != 0) return result;
    }
    return 0;
  }

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

Result<ChildProcess> ChildProcess::start(const ProcessOptions& options) {
  SpawnSetup setup;
  if (const int error = setup.prepare(options); error != 0) {
    return std::unexpected(AppError::from_errno(error));
  }
  // The child changes folder before it starts the program, so a relative
  // program path is made absolute against the launcher's own folder first.
  std::error_code error_code;
  std::string program = std::filesystem::absolute(options.program, error_code).native();
  if (error_code) return std::unexpected(AppError::system(error_code));
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> arguments = options.arguments;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<char*> environment = child_environment();
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(),
                                argv.data(), environment.data());
  if (error != 0) return std::unexpected(AppError::from_errno(error));
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), ended_(other.ended_) {
  other.pid_ = -1;
}

ExitStatus ChildProcess::record_end(int status) {
  ExitStatus ended;
  if (WIFEXITED(status)) {
    ended.exit_code = WEXITSTATUS(status);
  } else {
    ended.signal = WTERMSIG(status);
    ended.core_dumped = WCOREDUMP(status);
  }
  ended_ = ended;
  return ended;
}

namespace {

// A moved-from process has no child: waitpid(-1) would reap any child of the
// launcher and kill(-1) would signal every process of the user.
std::unexpected<AppError> no_child() { return std::unexpected(AppError::from_errno(ECHILD)); }

}  // namespace

Result<ExitStatus> ChildProcess::wait() {
  if (ended_) return *ended_;
  if (pid_ <= 0) return no_child();
  int status = 0;
  for (;;) {
    if (::waitpid(pid_, &status, 0) >= 0) break;
    if (errno != EINTR) return std::unexpected(AppError::from_errno(errno));
  }
  return record_end(status);
}

Result<std::optional<ExitStatus>> ChildProcess::try_wait() {
  if (ended_) return ended_;
  if (pid_ <= 0) return no_child();
  int status = 0;
  pid_t ended = -1;
  do {
    ended = ::waitpid(pid_, &status, WNOHANG);
  } while (ended < 0 && errno == EINTR);
  if (ended < 0) return std::unexpected(AppError::from_errno(errno));
  if (ended == 0) return std::optional<ExitStatus>();
  return std::optional<ExitStatus>(record_end(status));
}

Status ChildProcess::kill() {
  // Once waited for, the id may belong to another process.
  if (ended_) return {};
  if (pid_ <= 0) return no_child();
  if (::kill(pid_, SIGKILL) != 0) return std::unexpected(AppError::from_errno(errno));
  return {};
}

}  // namespace platform
