#include <gtk/gtk.h>

#include "platform/message_box.hpp"
#include "platform/utf8_text.hpp"

namespace platform {

void show_error_message_box(const MessageBox& box) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  // GTK takes only UTF-8; an error chain may carry path bytes of any kind.
  const std::string text = to_utf8_lossy(box.text);
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), to_utf8_lossy(box.title).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Lets the box vanish from the screen before the caller goes on.
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace platform
