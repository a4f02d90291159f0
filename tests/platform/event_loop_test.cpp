/*
 * Runs the real event loop, so a display server has to be there. Events go in through a proxy,
 * from this thread before run() and from another one during it, and run() hands them to the
 * handler until that returns a number, which becomes run()'s own result.
 */
#include "platform/event_loop.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::PageCommand;
using platform::UiEvent;

TEST(EventLoop, EventsFromAnyThreadArriveInPostingOrderUntilTheHandlerEndsTheLoop) {
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  const platform::EventProxy proxy = loop->proxy();
  EXPECT_TRUE(proxy.post(PageCommand{"before-run"}));

  std::vector<UiEvent> seen;
  std::thread poster([proxy] {
    for (int i = 0; i < 50; ++i) proxy.post(PageCommand{std::to_string(i)});
    proxy.post(PageCommand{"end"});
    // This one may be posted before or after the loop ends, so its result isn't checked; either
    // way the handler must not see it.
    proxy.post(PageCommand{"after-end"});
  });
  const int code = loop->run([&](const UiEvent& event) -> std::optional<int> {
    seen.push_back(event);
    if (event == UiEvent(PageCommand{"end"})) return 7;
    return std::nullopt;
  });
  poster.join();

  EXPECT_EQ(code, 7);
  std::vector<UiEvent> expected = {PageCommand{"before-run"}};
  for (int i = 0; i < 50; ++i) expected.push_back(PageCommand{std::to_string(i)});
  expected.push_back(PageCommand{"end"});
  EXPECT_EQ(seen, expected);
  // Once run() has returned, posting reports failure.
  EXPECT_FALSE(proxy.post(PageCommand{"late"}));
}

// The X server's own answer, asked through another client library.
std::string x_server_screen_size() {
  std::FILE* pipe = ::popen(
      "/usr/bin/python3 -c 'from Xlib import display; s = display.Display().screen(); "
      "print(s.width_in_pixels, s.height_in_pixels)'",
      "r");
  // An empty answer can't equal the formatted figures, which hold at least a space and a line end,
  // so the test fails and doesn't pass unnoticed.
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[64];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

TEST(EventLoop, ThePrimaryScreenIsWhatTheDisplayServerReports) {
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  const platform::ScreenFigures screen = loop->primary_screen();
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(screen.top, 0);
  EXPECT_EQ(fmt::format("{} {}\n", screen.width, screen.height), x_server_screen_size());
  EXPECT_EQ(screen.scale, 1.0);
}

}  // namespace
