#include <gtk/gtk.h>

#include "platform/folder_picker.hpp"

namespace platform {

std::optional<std::filesystem::path> pick_folder_with_dialog() {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  std::optional<std::filesystem::path> picked;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // The name in the file system's own bytes; nothing for a folder that is not local.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      picked = std::filesystem::path(name);
      g_free(name);
    }
  }
  g_object_unref(chooser);
  return picked;
}

}  // namespace platform
