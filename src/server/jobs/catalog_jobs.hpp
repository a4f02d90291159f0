#pragma once
// The catalog buttons' jobs: install, update, reinstall or remove one map.

#include <memory>

#include "platform/app_error.hpp"
#include "server/jobs/desktop_requests.hpp"
#include "server/state/app_state.hpp"

namespace server {

// Checks the map id, claims the activity ("installing") and runs the action
// on a job thread of its own, which leaves the outcome in the status record.
Status start_catalog_job(const std::shared_ptr<AppState>& state, const CatalogMap& map,
                         CatalogAction action);

}  // namespace server
