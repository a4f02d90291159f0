#pragma once
// The names of the temporary folders the catalog jobs make and of what they
// put in them, shared with the start-up that clears up after a job that the
// launcher's end interrupted. Each temporary name is its prefix followed by
// six random letters or digits.

#include <string_view>

#include "platform/files.hpp"

namespace server {

// <map folder>/.setup-XXXXXX: an install's staging folder. The new instance
// is unpacked into its instances/<sha256>; during a swap the replaced
// instance is parked in it as "previous".
inline constexpr std::string_view kStagingFolderPrefix = ".setup-";
inline constexpr std::string_view kParkedInstanceName = "previous";

// <map folder>/instances/.removed-XXXXXX: a removal's folder, holding the
// instance being deleted as "instance".
inline constexpr std::string_view kRemovalFolderPrefix = ".removed-";
inline constexpr std::string_view kRemovedInstanceName = "instance";

// <instance>/.tmpXXXXXX: the folder of a restore of saved worlds, holding
// the instance's own saves as "default-worlds" while the saved copy moves in.
inline constexpr std::string_view kRestoreFolderPrefix = platform::kTempFilePrefix;
inline constexpr std::string_view kOwnWorldsName = "default-worlds";

}  // namespace server
