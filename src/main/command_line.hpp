#pragma once
// The launcher's command-line modes. Only the first argument chooses one, and
// it must equal an option byte for byte; anything else starts the launcher.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/app_error.hpp"

namespace main {

struct PrintVersion {
  bool operator==(const PrintVersion&) const = default;
};
struct CheckForUpdates {
  bool operator==(const CheckForUpdates&) const = default;
};
// Removes a finished update's staging folder and exits.
struct FinishRelease {
  std::filesystem::path folder;
  bool operator==(const FinishRelease&) const = default;
};
struct ApplyRelease {
  std::uint32_t launcher_process_id = 0;
  bool open = false;
  bool operator==(const ApplyRelease&) const = default;
};
// Opens the launcher, first starting the clean-up of a staging folder in the
// background when one is given.
struct NormalStart {
  std::optional<std::filesystem::path> finish_in_background;
  bool operator==(const NormalStart&) const = default;
};

using Mode = std::variant<PrintVersion, CheckForUpdates, FinishRelease, ApplyRelease, NormalStart>;

// `arguments` are the process's arguments after the program path, as the
// system gave them. A mode that cannot run ("--serve", a bad process id)
// gives its error.
Result<Mode> select_mode(std::span<const std::string> arguments);

// True when any argument, the program path included, is "--serve",
// "--check-for-updates" or "--apply-launcher-release": such runs are made
// by scripts and by the launcher itself, and get no message box.
bool has_mode_flag(std::span<const std::string> arguments_with_program);

// A decimal unsigned 32-bit number, digits only.
Result<std::uint32_t> parse_process_id(std::string_view text);

}  // namespace main
