#pragma once
// Maven library names of version profiles, turned into paths below the
// libraries folder that can never leave it.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"

namespace game {

struct LibraryPath {
  // "group:artifact:classifier@extension": one library in any version.
  std::string key;
  // group/as/folders/artifact/version/artifact-version[-classifier].extension
  std::filesystem::path relative;
};

// Reads "group:artifact:version[:classifier][@extension]".
Result<LibraryPath> library_path(std::string_view name);

// Splits a "/"-separated relative path, every component a safe file name.
Result<std::filesystem::path> check_library_path(std::string_view text);

}  // namespace game
