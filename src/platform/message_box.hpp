#pragma once
// The blocking error message box with one OK button and no owner window.

#include <string>

namespace platform {

struct MessageBox {
  std::string title;
  std::string text;
  bool operator==(const MessageBox&) const = default;
};

// Shows the box and returns when it is dismissed. Without a display there is
// nobody to show it to, and it returns at once.
void show_error_message_box(const MessageBox& box);

}  // namespace platform
