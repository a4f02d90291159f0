#pragma once
// The description file at the root of a build archive: harbor.json, else
// corvantis.json, a Build record of at most 16,384 bytes.

#include <cstddef>
#include <string_view>

#include "pack/installed.hpp"
#include "platform/app_error.hpp"
#include "platform/zip_archive.hpp"

namespace pack {

inline constexpr std::size_t kMaxDescriptionBytes = 16384;
inline constexpr std::size_t kMaxBuildNameCharacters = 80;

// Parses the description's bytes as one Build document and checks it: a
// name that is not empty once Unicode white space is trimmed from its ends
// and has at most 80 characters as written, and a valid version id. The
// name is kept as written.
Result<Build> parse_build_description(std::string_view bytes);

// Finds the description in the archive, reads at most one byte more than
// allowed of it and parses it.
Result<Build> read_build_description(const platform::ZipArchive& archive);

}  // namespace pack
