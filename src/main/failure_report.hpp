#pragma once
// How a failed start-up or mode is reported: on standard error always, and in
// a message box unless the run was started by a script or by the launcher.

#include <functional>
#include <span>
#include <string>

#include "platform/app_error.hpp"
#include "platform/message_box.hpp"

namespace main {

using MessageBoxShower = std::function<void(const platform::MessageBox&)>;

platform::MessageBox set_dialog_title(platform::MessageBox box);

// Writes the whole chain and a line break to standard error, shows the box
// unless `has_mode_flag` holds for the arguments, and returns the exit code 1.
int report_failure(const AppError& error, std::span<const std::string> arguments_with_program,
                   const MessageBoxShower& show_message_box);

}  // namespace main
