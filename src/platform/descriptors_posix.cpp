#include <dirent.h>
#include <fcntl.h>

#include <cstdlib>
#include <memory>

#include "platform/descriptors.hpp"

namespace platform {

namespace {

struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

// The open descriptors without close-on-exec, the listing's own excepted.
std::set<int> inheritable_descriptors() {
  std::set<int> out;
  std::unique_ptr<DIR, FolderCloser> folder(opendir("/proc/self/fd"));
  if (!folder) return out;
  const int own = dirfd(folder.get());
  while (const dirent* entry = readdir(folder.get())) {
    char* end = nullptr;
    const long number = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || number == own) continue;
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
