/*
 * Answers the self-update calls where no update is available: the download reports no release, so
 * a check ends in success before any hand-over, while applying or handing over a release fails
 * with one text.
 */
#include "update/self_update.hpp"

namespace update {

namespace {

constexpr const char* kNotAvailable = "self-update is not available in this build";

}  // namespace

Result<std::optional<StagedRelease>> download_launcher_release() { return std::nullopt; }

Status check_for_updates() {
  auto staged = download_launcher_release();
  if (!staged) return std::unexpected(staged.error());
  if (!*staged) return {};
  return start_update_helper(std::move(**staged));
}

void finish_launcher_release(const std::filesystem::path&) {}

Status apply_launcher_release(std::uint32_t, bool) { return fail(kNotAvailable); }

Status start_update_helper(StagedRelease) { return fail(kNotAvailable); }

}  // namespace update
