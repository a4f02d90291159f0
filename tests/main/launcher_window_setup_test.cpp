#include "main/launcher_window_setup.hpp"

#include <gtest/gtest.h>

namespace {

// Each system names the web view library its window needs, in front of the cause.
TEST(WebViewUnavailable, NamesThisSystemsWebViewLibrary) {
  struct Case {
    platform::Platform system;
    const char* whole;
  };
  const Case cases[] = {
      {platform::windows_x64(),
       "Для интерфейса требуется Windows WebView2 Runtime.: Read-only file system"},
      {platform::linux_x64(),
       "Для интерфейса требуется WebKitGTK 4.1 (libwebkit2gtk-4.1).: Read-only file system"},
  };
  for (const auto& c : cases) {
    const AppError cause = AppError::message("Read-only file system");
    EXPECT_EQ(main::web_view_unavailable(cause, c.system).whole(), c.whole);
  }
}

}  // namespace
