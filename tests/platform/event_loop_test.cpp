#include "platform/event_loop.hpp"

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
  EXPECT_FALSE(proxy.post(PageCommand{"late"}));
}

TEST(EventLoop, ThePrimaryScreenIsTheVirtualScreen) {
  auto loop = platform::EventLoop::create();
  ASSERT_TRUE(loop) << loop.error().whole();
  const platform::ScreenFigures screen = loop->primary_screen();
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(screen.top, 0);
  EXPECT_EQ(screen.width, 1920);
  EXPECT_EQ(screen.height, 1080);
  EXPECT_EQ(screen.scale, 1.0);
}

}  // namespace
