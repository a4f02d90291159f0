/*
 * Answers the launcher's questions to the system through Linux and POSIX calls. Random text is
 * built on one kernel read loop, whose failure passes up unchanged through both text functions.
 * Folder lookups take the environment as a parameter and go through one test for absolute paths,
 * so a test table steers them as the real environment does. The file tests turn errors into false.
 */
#include <pthread.h>
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/digest.hpp"
#include "platform/system.hpp"

namespace platform {

Status secure_random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // The kernel may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes behind what is already filled. An empty span returns success without a call.
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(AppError::from_errno(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::string> random_alphanumeric(std::size_t count) {
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // 248 is the largest multiple of 62 below 256: bytes above it are redrawn
  // so that every character is equally likely.
  constexpr std::uint8_t limit = 248;
  std::string text;
  // Twice the need plus 8 makes a second draw unlikely, as only 8 of 256 byte values are rejected:
  // 6 characters draw 20 bytes. The outer loop still covers a short yield.
  std::vector<std::uint8_t> pool(count * 2 + 8);
  while (text.size() < count) {
    if (auto drawn = secure_random_bytes(pool); !drawn) return std::unexpected(drawn.error());
    for (std::uint8_t byte : pool) {
      // Byte 247 gives 247 % 62 = 61, the final '9'; byte 248 would give 'A' a fifth chance where
      // others have four, so it is skipped.
      if (byte < limit && text.size() < count) text.push_back(alphabet[byte % alphabet.size()]);
    }
  }
  return text;
}

Result<std::string> random_hex(std::size_t byte_count) {
  std::vector<std::uint8_t> bytes(byte_count);
  if (auto drawn = secure_random_bytes(bytes); !drawn) return std::unexpected(drawn.error());
  return to_lower_hex(bytes);
}

namespace {

class SystemClock final : public Clock {
 public:
  MonotonicInstant monotonic_now() const override { return std::chrono::steady_clock::now(); }
  WallInstant wall_now() const override { return std::chrono::system_clock::now(); }
};

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    // Copied at once, because the pointer from getenv may stop being valid when the environment
    // changes.
    return std::string(value);
  }
};

}  // namespace

const Clock& system_clock() {
  // Built on the first call, thread-safely, and kept until exit, so callers may hold the
  // reference.
  static const SystemClock clock;
  return clock;
}

const Environment& process_environment() {
  static const ProcessEnvironment environment;
  return environment;
}

std::optional<std::filesystem::path> absolute_path_variable(const Environment& environment,
                                                            const std::string& name) {
  auto value = environment.get(name);
  // A relative value counts as unset, since its meaning would shift with the working directory.
  if (!value || !value->starts_with('/')) return std::nullopt;
  return std::filesystem::path(*value);
}

std::filesystem::path temp_folder(const Environment& environment) {
  return absolute_path_variable(environment, "TMPDIR").value_or("/tmp");
}

std::optional<std::filesystem::path> home_folder(const Environment& environment) {
  if (auto home = absolute_path_variable(environment, "HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested. The entry's strings lie
  // in `buffer`; the returned path is a copy that outlives it.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(found->pw_dir);
}

void name_current_thread(const std::string& name) {
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

std::uint32_t current_user_id() { return static_cast<std::uint32_t>(::geteuid()); }

std::optional<std::filesystem::path> current_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

bool is_regular_file_following_links(const std::filesystem::path& path) {
  std::error_code error;
  // The overload with an error code does not throw; on failure it gives a status that is no
  // regular file.
  return std::filesystem::is_regular_file(std::filesystem::status(path, error));
}

bool is_directory_following_links(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::status(path, error));
}

bool is_real_directory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, error));
}

bool is_regular_file_not_link(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error));
}

}  // namespace platform
