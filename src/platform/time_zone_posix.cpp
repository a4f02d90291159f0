/*
 * One flag records whether TZ was added here, so a TZ the launcher was started with still reaches
 * its children.
 */
#include "platform/time_zone.hpp"

#include <stdlib.h>

#include <atomic>
#include <string_view>

extern char** environ;

namespace platform {

namespace {

std::atomic<bool> pinned{false};

}  // namespace

void pin_local_time_zone() {
  if (::getenv("TZ") != nullptr) return;
  if (::setenv("TZ", ":/etc/localtime", 0) == 0) pinned = true;
}

std::vector<char*> child_environment() {
  std::vector<char*> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (pinned && std::string_view(*entry).starts_with("TZ=")) continue;
    // The pointers are borrowed from `environ`, so the list must be used before the environment
    // changes.
    out.push_back(*entry);
  }
  out.push_back(nullptr);
  return out;
}

}  // namespace platform
