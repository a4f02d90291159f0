#include "platform/web_view_gtk.hpp"

#include <system_error>

namespace platform {

namespace {

constexpr const char* kMessageHandlerName = "ipc";

// Gives every page `window.ipc.postMessage(text)`, the one way it talks to
// the host. Only the top frame gets it.
constexpr const char* kIpcScript = R"js((() => {
  const channel = window.webkit.messageHandlers.ipc;
  const ipc = Object.freeze({
    postMessage(message) { channel.postMessage(String(message)); },
  });
  Object.defineProperty(window, "ipc", { value: ipc, writable: false, configurable: false });
})();)js";

struct Handlers {
  WebViewSpec spec;
  WebKitWebView* view = nullptr;
};

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                       gpointer data) {
  auto* handlers = static_cast<Handlers*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // WebKitGTK does not tell which frame posted; the injected script exists in
  // the top frame only, so the sender is the page the view shows.
  const gchar* sender = webkit_web_view_get_uri(handlers->view);
  handlers->spec.on_message(sender != nullptr ? sender : "",
                            std::string_view(text != nullptr ? text : "", size));
  g_bytes_unref(bytes);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto* handlers = static_cast<Handlers*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && handlers->spec.allow_navigation(uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// window.open and links with a target of their own get no view to open in.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void add_top_frame_script(WebKitUserContentManager* content, const char* source,
                          WebKitUserScriptInjectionTime when) {
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    when, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void install_ipc_channel(WebKitUserContentManager* content, Handlers* handlers) {
  g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(on_script_message),
                   handlers);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandlerName);
  add_top_frame_script(content, kIpcScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
}

void configure_settings(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // No inspector: its key and context-menu entry exist only with developer extras.
  // WebKitGTK binds no reload, find, print or zoom keys of its own.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Composited layers cost the web process hundreds of megabytes (and the GPU
  // the game beside it wants); the page paints the same in software.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace

Result<WebKitWebView*> build_web_view(const WebViewSpec& spec) {
  std::error_code error;
  if (!std::filesystem::is_directory(spec.profile_folder, error)) {
    return std::unexpected(
        AppError::system(error ? error : std::make_error_code(std::errc::not_a_directory)));
  }
  if (!std::filesystem::is_regular_file(spec.cookie_file, error)) {
    return std::unexpected(
        AppError::system(error ? error : std::make_error_code(std::errc::invalid_argument)));
  }
  // The page's address carries the desktop token, and a disk cache keeps the
  // addresses of the pages it served; the view keeps none. Its other stores
  // (the page's local storage) stay in the profile.
  const std::string data_folder = spec.profile_folder.string();
  const std::string cache_folder = (spec.profile_folder / "cache").string();
  WebKitWebsiteDataManager* website_data = webkit_website_data_manager_new(
      "base-data-directory", data_folder.c_str(), "base-cache-directory", cache_folder.c_str(),
      nullptr);
  // Cookies are kept in memory only unless given a file: the session would
  // end with every run.
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(website_data), spec.cookie_file.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(website_data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitUserContentManager* content = webkit_user_content_manager_new();

  auto* handlers = new Handlers{spec};
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  handlers->view = view;
  g_object_set_data_full(G_OBJECT(view), "torvish-handlers", handlers,
                         [](gpointer data) { delete static_cast<Handlers*>(data); });
  g_object_unref(content);
  g_object_unref(context);
  g_object_unref(website_data);

  install_ipc_channel(webkit_web_view_get_user_content_manager(view), handlers);
  if (!spec.page_script.empty()) {
    add_top_frame_script(webkit_web_view_get_user_content_manager(view), spec.page_script.c_str(),
                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  }
  configure_settings(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), handlers);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  const GdkRGBA background{spec.background.red / 255.0, spec.background.green / 255.0,
                           spec.background.blue / 255.0, spec.background.alpha / 255.0};
  webkit_web_view_set_background_color(view, &background);
  webkit_web_view_load_uri(view, spec.start_address.c_str());
  return view;
}

}  // namespace platform
