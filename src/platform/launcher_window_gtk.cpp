/*
 * Implements the launcher window on GTK 3 with a WebKit view as its one child. create checks the
 * icon, builds an undecorated window and places it; attach_web_view adds the view, and show makes
 * the window visible. The window and view pointers sit in a heap-allocated Parts, whose address
 * the close handler also receives. GTK measures in logical pixels while callers give positions and
 * read sizes in physical ones, so those values are converted with the window's scale factor.
 */
#include <gtk/gtk.h>

#include <algorithm>

#include <fmt/format.h>

#include "platform/default_handler.hpp"
#include "platform/folder_picker.hpp"
#include "platform/launcher_window.hpp"
#include "platform/web_view_gtk.hpp"

namespace platform {

struct LauncherWindow::Parts {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  EventProxy proxy;
};

namespace {

// Posts the close request to the event loop and returns; TRUE stops GTK's default handling, which
// would destroy the window that Parts still points to.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<LauncherWindow::Parts*>(data)->proxy.post(CloseRequested{});
  return TRUE;  // the window stays; the event handler decides what closing means
}

// At least 1, since move_to divides by it.
int scale_of(GtkWindow* window) { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window))); }

// The picture's bytes are copied into the GBytes, and the pixbuf holds its own reference to them,
// so neither the picture nor the local reference has to outlive this call. The byte count must
// already match the size, as rows are read at width * 4 bytes each.
GdkPixbuf* pixbuf_of(const RgbaPicture& picture) {
  GBytes* bytes = g_bytes_new(picture.pixels.data(), picture.pixels.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, picture.width,
                                                picture.height, picture.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace

Status check_rgba_picture(const RgbaPicture& picture) {
  if (picture.width < 1 || picture.height < 1) {
    return fail(fmt::format("invalid picture size {}x{}", picture.width, picture.height));
  }
  // Widened before multiplying, so the product is not worked out in int. A 2x2 picture needs 16
  // bytes.
  const auto expected = static_cast<std::size_t>(picture.width) * picture.height * 4;
  if (picture.pixels.size() != expected) {
    return fail(fmt::format("a {}x{} picture needs {} bytes, got {}", picture.width,
                            picture.height, expected, picture.pixels.size()));
  }
  return {};
}

LauncherWindow::LauncherWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// The window goes first and Parts after it, as members are destroyed after this body; the close
// handler's pointer thus stays valid while the window exists.
LauncherWindow::~LauncherWindow() { gtk_widget_destroy(GTK_WIDGET(parts_->window)); }

Result<std::unique_ptr<LauncherWindow>> LauncherWindow::create(const EventLoop& loop,
                                                               const WindowSpec& spec) {
  // Must come before pixbuf_of, which relies on the byte count being right.
  if (auto checked = check_rgba_picture(spec.icon); !checked) {
    return std::unexpected(checked.error());
  }
  auto parts = std::make_unique<Parts>(Parts{nullptr, nullptr, loop.proxy()});
  parts->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = parts->window;
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_decorated(window, FALSE);
  GdkPixbuf* icon = pixbuf_of(spec.icon);
  gtk_window_set_icon(window, icon);
  // The window keeps its own reference to the icon.
  g_object_unref(icon);
  gtk_window_set_default_size(window, std::max(1, spec.inner_size.width),
                              std::max(1, spec.inner_size.height));
  GdkGeometry hints{};
  hints.min_width = std::max(1, spec.minimum_size.width);
  hints.min_height = std::max(1, spec.minimum_size.height);
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  // The handler keeps the raw address of Parts. Moving the unique_ptr into the LauncherWindow
  // below leaves the object where it is, so the address stays good.
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), parts.get());
  auto created = std::unique_ptr<LauncherWindow>(new LauncherWindow(std::move(parts)));
  created->move_to(spec.position);
  return created;
}

// On failure the window is left without a view and run_script goes on doing nothing. The view is
// shown here because showing the window later does not show its children.
Status LauncherWindow::attach_web_view(const WebViewSpec& spec) {
  auto view = build_web_view(spec);
  if (!view) return std::unexpected(view.error());
  parts_->view = *view;
  gtk_container_add(GTK_CONTAINER(parts_->window), GTK_WIDGET(*view));
  gtk_widget_show(GTK_WIDGET(*view));
  return {};
}

PixelSize LauncherWindow::outer_size() const {
  // The window has no frame of its own, so its outer size is its inner size.
  int width = 0;
  int height = 0;
  gtk_window_get_size(parts_->window, &width, &height);
  const int scale = scale_of(parts_->window);
  // At scale 2 a window of 800x600 logical pixels gives 1600x1200.
  return {width * scale, height * scale};
}

void LauncherWindow::move_to(PixelPoint position) {
  const int scale = scale_of(parts_->window);
  // Whole-number division drops the remainder: at scale 2, x = 101 moves the window to logical 50.
  gtk_window_move(parts_->window, position.x / scale, position.y / scale);
}

void LauncherWindow::show() { gtk_widget_show(GTK_WIDGET(parts_->window)); }

void LauncherWindow::hide_window() {
  gtk_widget_hide(GTK_WIDGET(parts_->window));
  // The caller may block before the loop runs again (the update helper's
  // start); the window must be gone from the screen at once all the same.
  gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(parts_->window)));
}

void LauncherWindow::minimize_window() { gtk_window_iconify(parts_->window); }

// Gives the state GTK last heard from the window system; maximizing and restoring are requests, so
// just after one of them this may still return the old state.
bool LauncherWindow::is_window_maximized() const {
  return gtk_window_is_maximized(parts_->window) != FALSE;
}

void LauncherWindow::maximize_window() { gtk_window_maximize(parts_->window); }

void LauncherWindow::restore_window() { gtk_window_unmaximize(parts_->window); }

// Hands the drag to the window system from the pointer's present place on the screen, as if the
// primary button had been pressed on a title bar. Without a pointer device nothing happens.
void LauncherWindow::begin_window_move() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(parts_->window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (pointer == nullptr) return;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(parts_->window, GDK_BUTTON_PRIMARY, x, y,
                             gtk_get_current_event_time());
}

// Does nothing until a view is attached. The script runs asynchronously and no callback is given,
// so its result and its errors are not reported.
void LauncherWindow::run_script(const std::string& script) {
  if (parts_->view == nullptr) return;
  webkit_web_view_evaluate_javascript(parts_->view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

Status LauncherWindow::open_path(const std::filesystem::path& path) {
  return open_path_with_default_handler(path);
}

Status LauncherWindow::open_address(const std::string& address) {
  return open_address_with_default_handler(address);
}

// Blocks until the user answers, while GTK goes on handling events in the dialog's own loop.
std::optional<std::filesystem::path> LauncherWindow::pick_folder() {
  return pick_folder_with_dialog();
}

}  // namespace platform
