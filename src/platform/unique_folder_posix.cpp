#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system.hpp"
#include "platform/unique_folder.hpp"

namespace platform {

Result<std::filesystem::path> create_unique_private_folder(const std::filesystem::path& parent,
                                                           std::string_view prefix) {
  // A hundred taken names in a row means something else is wrong.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        parent / (std::string(prefix) + TRY(random_alphanumeric(6)));
    if (::mkdir(folder.c_str(), 0700) == 0) {
      // The umask may only have narrowed it; this says exactly what it is.
      if (::chmod(folder.c_str(), 0700) != 0) {
        const int error = errno;
        ::rmdir(folder.c_str());
        return std::unexpected(AppError::from_errno(error));
      }
      return folder;
    }
    if (errno != EEXIST) return std::unexpected(AppError::from_errno(errno));
  }
  return std::unexpected(AppError::from_errno(EEXIST));
}

}  // namespace platform
