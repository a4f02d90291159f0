#pragma once
// Every file of the web/ folder, compiled into the executable by the build.

#include <optional>
#include <span>
#include <string_view>

namespace server {

struct EmbeddedFile {
  std::string_view name;   // path relative to web/, "/" separated
  std::string_view bytes;  // lives as long as the program
};

// Sorted by name. Generated at build time.
std::span<const EmbeddedFile> embedded_files();

// The bytes of the file of that name, if the build embedded one.
std::optional<std::string_view> embedded_file(std::string_view name);

}  // namespace server
