/*
 * Collects the facts about a sign-in, lets a rule without side effects decide on them, and starts
 * the build job if the rule agrees. A fact that was not examined keeps its default of false, which
 * the rule for that kind of sign-in does not read.
 */
#include "server/jobs/sign_in_install.hpp"

#include "platform/system.hpp"
#include "server/jobs/active_build_readers.hpp"
#include "server/jobs/current_build.hpp"

namespace server {

bool sign_in_installs_build(const SignInFacts& facts) {
  switch (facts.kind) {
    case SignIn::site: return !facts.managed_layout && !facts.active_build_built;
    case SignIn::local_registration: return facts.archive_is_file;
  }
  return false;
}

void install_build_after_sign_in(const std::shared_ptr<AppState>& state, SignIn kind) {
  SignInFacts facts{.kind = kind, .managed_layout = state->managed_dir.has_value()};
  // Each road examines only the files its rule reads.
  if (kind == SignIn::site) {
    // With a managed folder the build is not looked up, since the rule already says no.
    facts.active_build_built = !facts.managed_layout && built_active_build(*state).has_value();
  } else {
    facts.archive_is_file = platform::is_regular_file_not_link(state->settings.copy().archive);
  }
  if (sign_in_installs_build(facts)) (void)start_build_job(state, /*automatic=*/true);
}

}  // namespace server
