#pragma once
// Paths and keys taken from Mojang's manifests: a '/'-separated relative path
// tested component by component, and the architecture placeholder of natives
// classifier keys.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace bootstrap {

// The components of `relative` in order, each a safe file name; the caller
// joins the result under its own folder. A leading, trailing or doubled '/'
// gives an empty component and is refused.
Result<std::filesystem::path> join_relative_path(std::string_view relative);

}  // namespace bootstrap
