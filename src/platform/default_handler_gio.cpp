#include <gio/gio.h>

#include "platform/default_handler.hpp"

namespace platform {

namespace {

// GIO finds the handler for the address's scheme or the file's type and
// starts it from its desktop entry with the address as one argument.
Status launch_default_handler(const char* uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri, nullptr, &error)) return {};
  std::string text = error != nullptr ? error->message : "no default handler";
  g_clear_error(&error);
  return fail(std::move(text));
}

}  // namespace

Status open_path_with_default_handler(const std::filesystem::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  Status opened = launch_default_handler(uri);
  g_free(uri);
  g_object_unref(file);
  return opened;
}

Status open_address_with_default_handler(const std::string& address) {
  return launch_default_handler(address.c_str());
}

}  // namespace platform
