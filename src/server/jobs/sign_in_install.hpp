#pragma once
// The current build installed by the launcher itself after a sign-in, so
// that a new player has something to play without pressing a button.

#include <memory>

#include "server/state/app_state.hpp"

namespace server {

enum class SignIn {
  site,                // the site accepted a sign-in or a registration confirmation
  local_registration,  // without a site, the local store registered an account
};

// What decides whether a sign-in starts the install.
struct SignInFacts {
  SignIn kind = SignIn::site;
  bool managed_layout = false;
  bool active_build_built = false;  // an active build whose game folder is built
  bool archive_is_file = false;     // the settings' archive
};

// After the site: only without a managed folder and while no built active
// build is there. After a local registration: when the settings' archive is
// a file.
bool sign_in_installs_build(const SignInFacts& facts);

// Starts the install job as an automatic one when sign_in_installs_build
// says so. Its result is not the sign-in's business and is dropped.
void install_build_after_sign_in(const std::shared_ptr<AppState>& state, SignIn kind);

}  // namespace server
