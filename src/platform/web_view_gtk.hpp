#pragma once
// Building the web view of the launcher window (used by the window only).

#include <webkit2/webkit2.h>

#include "platform/launcher_window.hpp"

namespace platform {

// A web view configured by `spec`, loading its start address. The handlers
// of `spec` live as long as the view.
Result<WebKitWebView*> build_web_view(const WebViewSpec& spec);

}  // namespace platform
