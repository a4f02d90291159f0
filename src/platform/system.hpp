#pragma once
// Operating-system services the launcher's logic needs: secure random bytes,
// clocks, the environment, its own executable and link-aware file tests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/app_error.hpp"

namespace platform {

// Fills `out` from the kernel's secure random source. There is no weaker
// fallback: a failure is returned and the caller fails its request.
Status secure_random_bytes(std::span<std::uint8_t> out);

// `count` characters drawn uniformly from A–Z, a–z and 0–9.
Result<std::string> random_alphanumeric(std::size_t count);

// `byte_count` secure random bytes as lowercase hex (tokens, nonces).
Result<std::string> random_hex(std::size_t byte_count);

using MonotonicInstant = std::chrono::steady_clock::time_point;
using WallInstant = std::chrono::system_clock::time_point;

// Time as the logic sees it; tests hand in a clock they move themselves.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual MonotonicInstant monotonic_now() const = 0;
  virtual WallInstant wall_now() const = 0;
};

const Clock& system_clock();

// Environment lookup; tests hand in a fixed table.
class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value when it is set and not empty.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

const Environment& process_environment();

// The variable's value as a path when it is an absolute one.
std::optional<std::filesystem::path> absolute_path_variable(const Environment& environment,
                                                            const std::string& name);

// The system's folder for temporary files: TMPDIR when it names an absolute
// folder, else /tmp.
std::filesystem::path temp_folder(const Environment& environment);

// The user's home folder: HOME when it names an absolute folder, else the
// user database's entry; none when neither tells.
std::optional<std::filesystem::path> home_folder(const Environment& environment);

// Names the calling thread for debuggers and process lists; the system keeps
// at most 15 bytes of it. A failure is ignored.
void name_current_thread(const std::string& name);

// The id of this process, as other processes on the machine see it.
std::uint32_t current_process_id();

// The user this process acts as (its effective user id), the one whose
// files and sockets it may trust.
std::uint32_t current_user_id();

// Full path of the running executable, when the system can tell it.
std::optional<std::filesystem::path> current_executable_path();

// A regular file, links followed; any failure to look counts as not.
bool is_regular_file_following_links(const std::filesystem::path& path);
// A folder, links followed; any failure to look counts as not.
bool is_directory_following_links(const std::filesystem::path& path);
// A folder that is not itself a link; any failure to look counts as not.
bool is_real_directory(const std::filesystem::path& path);
// A regular file that is not itself a link; any failure to look counts as not.
bool is_regular_file_not_link(const std::filesystem::path& path);

}  // namespace platform
