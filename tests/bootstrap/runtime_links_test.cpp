#include "bootstrap/runtime_links.hpp"

#include <gtest/gtest.h>

namespace {

using bootstrap::link_stays_inside;
using bootstrap::RuntimeLinks;

TEST(RuntimeLinks, TargetsThatStayInsideTheRuntimeFolder) {
  const RuntimeLinks links = {
      {"legal/java.desktop/LICENSE", "../java.base/LICENSE"},
      {"lib/libjvm.so", "server/libjvm.so"},
      {"bin/here", ".."},
      {"up", "lib/../bin"},
      {"chain/a", "b"},
      {"chain/b", "c"},
  };
  for (const auto& [path, target] : links) EXPECT_TRUE(link_stays_inside(links, path)) << path;
}

TEST(RuntimeLinks, TargetsThatReachOutsideAreRefused) {
  struct Case {
    RuntimeLinks links;
    std::string path;
  };
  const Case cases[] = {
      {{{"bin/java", "/usr/bin/java"}}, "bin/java"},
      {{{"x", ".."}}, "x"},
      {{{"a/b/c", "../../../etc"}}, "a/b/c"},
      {{{"lib/x", ""}}, "lib/x"},
      {{{"lib/x", "a//b"}}, "lib/x"},
      {{{"lib/x", "C:\\Windows"}}, "lib/x"},
      // Each link alone stays inside; followed together they climb out.
      {{{"self", "sub/.."}, {"p", "self/.."}}, "p"},
      {{{"deep", "a/b"}, {"a/b", ".."}, {"out", "deep/.."}}, "out"},
      // A link inside a folder reached through another link.
      {{{"dir", "lib"}, {"lib/up", ".."}, {"x", "dir/up/.."}}, "x"},
      // Links that point at each other never end.
      {{{"a", "b"}, {"b", "a"}}, "a"},
  };
  for (const auto& c : cases) EXPECT_FALSE(link_stays_inside(c.links, c.path)) << c.path;
}

}  // namespace
