#include "update/staged_release.hpp"

#include <system_error>

namespace update {

StagedRelease::~StagedRelease() {
  if (keep_ || folder_.empty()) return;
  // remove_all deletes links themselves, never what they point to.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace update
