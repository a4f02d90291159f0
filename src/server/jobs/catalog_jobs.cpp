/*
 * Runs one catalog action as a background job and turns its result into the final status.
 * `start_catalog_job` validates and starts, `run_action` picks the work, and `run_catalog_job`
 * records either the error text at 0 or the success text at 100.
 */
#include "server/jobs/catalog_jobs.hpp"

#include <string>
#include <utility>

#include "pack/names.hpp"
#include "server/jobs/catalog_install.hpp"
#include "server/jobs/catalog_removal.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "server/jobs/job_starter.hpp"
#include "server/state/activity_setters.hpp"

namespace server {

namespace texts = catalog_texts;

namespace {

const char* final_message(CatalogAction action) {
  switch (action) {
    case CatalogAction::install:
      return texts::kInstalled;
    case CatalogAction::update:
      return texts::kUpdated;
    case CatalogAction::reinstall:
      return texts::kReinstalled;
    case CatalogAction::remove:
      return texts::kRemoved;
  }
  // Reached only by a value outside the enumerators.
  return texts::kInstalled;
}

Status run_action(const std::shared_ptr<AppState>& state, const std::string& map_id,
                  CatalogAction action) {
  if (action == CatalogAction::remove) return remove_catalog_build(*state, map_id);
  // Only a reinstall forces replacement. Install and update take the same path: a newly published
  // digest names a different instance folder, so an update still fetches it, while an unchanged
  // digest reuses the folder.
  TRY(install_catalog_build(state, map_id, ActivityState::installing,
                            action == CatalogAction::reinstall));
  return {};
}

void run_catalog_job(const std::shared_ptr<AppState>& state, const std::string& map_id,
                     CatalogAction action) {
  if (auto done = run_action(state, map_id, action); !done) {
    set_activity(state->activity, ActivityState::error, done.error().whole(), 0);
    return;
  }
  set_activity(state->activity, ActivityState::done, final_message(action), 100);
}

}  // namespace

Status start_catalog_job(const std::shared_ptr<AppState>& state, const CatalogMap& map,
                         CatalogAction action) {
  if (!pack::is_valid_map_id(map.id)) return fail(texts::kBadMapId);
  // The job captures its own copies of the state pointer and the id, since `map` is only a
  // reference and may be gone when the job runs.
  return start_job(state, ActivityState::installing, texts::kChecking,
                   [state, map_id = map.id, action] { run_catalog_job(state, map_id, action); });
}

}  // namespace server
