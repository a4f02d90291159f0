/*
 * Turns the program's arguments into one Mode value, or an error for a mode that cannot run. The
 * first argument picks the mode, and the apply and finish modes then read their own values from
 * the second and third; further words are ignored. The flag test works separately from this choice
 * and looks at each argument, so a failure can be classified even when no mode was selected.
 */
#include "main/command_line.hpp"

#include <algorithm>
#include <charconv>

#include "platform/utf8_text.hpp"

namespace main {

namespace {

constexpr std::string_view kServe = "--serve";
constexpr std::string_view kCheckForUpdates = "--check-for-updates";
constexpr std::string_view kApply = "--apply-launcher-release";
constexpr std::string_view kFinish = "--finish-launcher-release";

Result<Mode> apply_mode(std::span<const std::string> arguments) {
  // The size test must come first, since it guards the read of the second argument.
  if (arguments.size() < 2 || !platform::is_valid_utf8(arguments[1])) {
    return fail("Не указан процесс лаунчера.");
  }
  auto process_id = parse_process_id(arguments[1]);
  if (!process_id) return std::unexpected(process_id.error());
  // "--apply-launcher-release 4120 desktop" gives {4120, true}; with no third word, or a different
  // one, open is false.
  return ApplyRelease{*process_id, arguments.size() > 2 && arguments[2] == "desktop"};
}

Mode finish_mode(std::span<const std::string> arguments) {
  // A missing folder is not an error here: the launcher starts with nothing to clean up.
  if (arguments.size() < 2) return NormalStart{};
  std::filesystem::path folder(arguments[1]);
  if (arguments.size() > 2 && arguments[2] == "--no-open") return FinishRelease{std::move(folder)};
  return NormalStart{std::move(folder)};
}

}  // namespace

Result<Mode> select_mode(std::span<const std::string> arguments) {
  if (arguments.empty()) return NormalStart{};
  const std::string& first = arguments[0];
  if (first == "--version") return PrintVersion{};
  if (first == kServe) return fail("Тестовый HTTP-режим доступен в отладочной сборке.");
  if (first == kCheckForUpdates) return CheckForUpdates{};
  if (first == kApply) return apply_mode(arguments);
  if (first == kFinish) return finish_mode(arguments);
  return NormalStart{};
}

bool has_mode_flag(std::span<const std::string> arguments_with_program) {
  return std::ranges::any_of(arguments_with_program, [](const std::string& argument) {
    return argument == kServe || argument == kCheckForUpdates || argument == kApply;
  });
}

Result<std::uint32_t> parse_process_id(std::string_view text) {
  if (text.empty()) return fail("cannot parse integer from empty string");
  // Signs and blanks are refused here, so the conversion below reads the whole text and can fail
  // only by overflow: "4294967295" passes, "4294967296" does not.
  if (!std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return fail("invalid digit found in string");
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    return fail("number too large to fit in target type");
  }
  return value;
}

}  // namespace main
