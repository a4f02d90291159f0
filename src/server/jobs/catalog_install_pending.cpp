// The catalog install is not part of this launcher yet: a catalog map cannot
// be installed, and a play of one ends in "error" with this text.
#include "server/jobs/catalog_install.hpp"

namespace server {

Result<PreparedInstance> install_catalog_build(const std::shared_ptr<AppState>&,
                                               const std::string&, ActivityState, bool) {
  return fail("Это действие пока недоступно в этой версии лаунчера.");
}

}  // namespace server
