/*
 * Keeps the wording of the update errors in one place, so that a check names its failure by
 * constant. Several pairs separate what the manifest claims from what the downloaded file turns
 * out to be.
 */
#pragma once
// The error texts of the self-update. None is shown in the window: they reach
// the standard error stream of the command-line modes only.

#include <string_view>

namespace update::text {

// Given when the decoded key is not 32 bytes long; a key of the right length that is no valid
// point gets a signature error instead.
inline constexpr std::string_view kInvalidPublicKey = "invalid update public key";
// Stands alone when the decoded signature is not 64 bytes long, and otherwise wraps one of the
// causes below.
inline constexpr std::string_view kSignatureError = "signature error";
// The size in the manifest is outside the accepted range; the length of the file itself has its
// own text below.
inline constexpr std::string_view kInvalidReleaseSize = "invalid release size";
inline constexpr std::string_view kInvalidReleaseHash = "invalid release hash";
inline constexpr std::string_view kUnexpectedUpdateSize = "unexpected update size";
inline constexpr std::string_view kChecksumMismatch = "update checksum mismatch";

// Causes attached to a signature error.
inline constexpr std::string_view kBadPoint = "Cannot decompress Edwards point";
// Given for any S at or above the group order.
inline constexpr std::string_view kHighScalar = "Cannot use scalar with high-bit set";
// Also covers a key or signature of the wrong length.
inline constexpr std::string_view kEquationFailed = "Verification equation was not satisfied";

inline constexpr std::string_view kOddDigits = "Odd number of digits";

inline constexpr std::string_view kNoLauncherFolder = "launcher has no containing directory";
inline constexpr std::string_view kDownloadFailed = "update download failed";
inline constexpr std::string_view kOwnPathUnknown = "the launcher's own executable cannot be found";

// The deadline passed and the helper was killed, whereas the next text means that it ended without
// confirming.
inline constexpr std::string_view kHelperNoResponse = "update helper did not respond";
inline constexpr std::string_view kHelperFailed = "update helper failed to start";

inline constexpr std::string_view kMissingUpdatePath = "missing update path";
inline constexpr std::string_view kInvalidUpdateFolder = "invalid launcher update directory";
inline constexpr std::string_view kNotNewer = "release is not newer";
inline constexpr std::string_view kCannotOpenLauncher = "could not open the running launcher";
inline constexpr std::string_view kCannotFindLauncher = "could not find the running launcher";
inline constexpr std::string_view kTargetDiffers = "update target differs from running launcher";
inline constexpr std::string_view kStillOpen = "launcher is still open";
inline constexpr std::string_view kTargetHasNoFolder = "target launcher has no directory";

}  // namespace update::text
