#pragma once
// The launcher's self-update, as the rest of the launcher calls it: the
// release check of the update thread, the hand-over at close and the three
// command-line modes.

#include "update/apply_release.hpp"
#include "update/finish_release.hpp"
#include "update/release_check.hpp"
#include "update/update_config.hpp"
#include "update/update_helper.hpp"
