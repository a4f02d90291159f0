/*
 * Reports an error on standard error, then in a titled message box if the arguments hold no mode
 * flag.
 */
#include "main/failure_report.hpp"

#include <cstdio>

#include "main/command_line.hpp"

namespace main {

platform::MessageBox set_dialog_title(platform::MessageBox box) {
  box.title = "Torvish Launcher";
  return box;
}

int report_failure(const AppError& error, std::span<const std::string> arguments_with_program,
                   const MessageBoxShower& show_message_box) {
  const std::string text = error.whole();
  // Written by length, so the text needs no terminating zero; the flush comes before a box that
  // may block.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  if (!has_mode_flag(arguments_with_program)) {
    show_message_box(set_dialog_title(platform::MessageBox{.title = {}, .text = text}));
  }
  return 1;
}

}  // namespace main
