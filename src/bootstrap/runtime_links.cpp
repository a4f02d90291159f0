/*
 * Walks a link's path one component at a time over the manifest's link table, with `where` as the
 * folder reached and `pending` as the components still to walk. When `where` names a listed link,
 * the link's target goes in front of what is pending. The walk fails on a climb above the runtime
 * folder, a bad target or too many links, and succeeds once nothing is pending.
 */
#include "bootstrap/runtime_links.hpp"

#include <deque>
#include <vector>

#include "pack/names.hpp"

namespace bootstrap {

namespace {

// Ends a walk through links that point at each other, which would refill `pending` for ever. The
// 41st link is refused.
constexpr int kMaxLinksFollowed = 40;

std::vector<std::string> split_components(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto slash = text.find('/', start);
    parts.emplace_back(text.substr(start, slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

std::string join_components(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += '/';
    text += part;
  }
  return text;
}

bool is_valid_target(std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  for (const auto& part : split_components(target)) {
    if (part != ".." && !pack::is_safe_file_name(part)) return false;
  }
  return true;
}

}  // namespace

bool link_stays_inside(const RuntimeLinks& links, std::string_view link_path) {
  std::vector<std::string> where;  // the folder reached so far, from the runtime folder
  std::deque<std::string> pending;
  for (const auto& part : split_components(link_path)) pending.push_back(part);
  int followed = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      if (where.empty()) return false;
      where.pop_back();
      continue;
    }
    where.push_back(std::move(part));
    // With "bin/java" linked to "../lib/java", the walk reaches [bin, java], drops back to [bin],
    // then takes "..", "lib" and "java" and ends at lib/java.
    const auto link = links.find(join_components(where));
    if (link == links.end()) continue;
    if (++followed > kMaxLinksFollowed || !is_valid_target(link->second)) return false;
    // The target replaces the link, relative to the link's own folder.
    where.pop_back();
    const auto target = split_components(link->second);
    pending.insert(pending.begin(), target.begin(), target.end());
  }
  return true;
}

}  // namespace bootstrap
