// The catalog services that this launcher does not run yet: every action that
// would start such a job answers that it is not available and changes nothing
// (the status record included).

#include "server/jobs/play_services.hpp"

namespace server {

namespace {

std::unexpected<AppError> not_available_yet() {
  return fail("Это действие пока недоступно в этой версии лаунчера.");
}

}  // namespace

Status start_catalog_job(const std::shared_ptr<AppState>&, const CatalogMap&, CatalogAction) {
  return not_available_yet();
}

}  // namespace server
