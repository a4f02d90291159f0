#include <fcntl.h>

#include <cstdlib>

#include "platform/descriptors.hpp"
#include "platform/open_folder.hpp"

namespace platform {

namespace {

// The open descriptors without close-on-exec. The listing's own are
// close-on-exec, and closed again before the descriptors are looked at.
std::set<int> inheritable_descriptors() {
  std::set<int> out;
  for (const FolderEntry& entry : readable_folder_entries("/proc/self/fd")) {
    char* end = nullptr;
    const long number = std::strtol(entry.name.c_str(), &end, 10);
    if (end == entry.name.c_str() || *end != '\0') continue;
    const int flags = fcntl(static_cast<int>(number), F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) out.insert(static_cast<int>(number));
  }
  return out;
}

}  // namespace

CloseOnExecAfter::CloseOnExecAfter() : before_(inheritable_descriptors()) {}

void CloseOnExecAfter::apply() const {
  for (const int descriptor : inheritable_descriptors()) {
    if (before_.contains(descriptor)) continue;
    const int flags = fcntl(descriptor, F_GETFD);
    if (flags >= 0) fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace platform
