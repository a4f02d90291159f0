/*
 * Turns an entry's name into a path relative to the game folder, or into the text of the rule it
 * breaks. The path check splits at forward slashes alone, so names must pass through
 * normalise_entry_name first. Description names need their own test before it: neither is in the
 * root lists, so the path check would refuse them.
 */
#include "pack/archive_paths.hpp"

#include <algorithm>
#include <array>

#include "pack/names.hpp"
#include "pack/unpack_texts.hpp"

namespace pack {

namespace {

constexpr std::array<std::string_view, 8> kRootFolders = {
    "mods",       "saves",      "config",      "addons",
    "tv-cache",   "customnpcs", "shaderpacks", "resourcepacks"};

constexpr std::array<std::string_view, 6> kRootFiles = {
    "icon.png",           "hotbar.nbt", "options.txt", "optionsof.txt",
    "optionsshaders.txt", "additions_client_data.dat"};

// Compares byte for byte: "mods" is found, "Mods" is not.
template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

}  // namespace

std::string normalise_entry_name(std::string_view name) {
  std::string out(name);
  std::ranges::replace(out, '\\', '/');
  return out;
}

bool is_folder_entry_name(std::string_view stored_name) {
  return stored_name.ends_with('/') || stored_name.ends_with('\\');
}

bool is_description_name(std::string_view normalised) {
  return normalised == kDescriptionName || normalised == kOlderDescriptionName;
}

Result<std::string> check_archive_entry_path(std::string_view normalised) {
  const bool folder = normalised.ends_with('/');
  // One trailing slash is cut, so "mods/" gives the single component "mods", while "mods//" still
  // hands an empty component to the name check.
  std::string_view rest = folder ? normalised.substr(0, normalised.size() - 1) : normalised;

  std::string relative;
  std::string_view first;
  std::size_t components = 0;
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    if (!is_safe_file_name(component)) return fail(kUnsafePathText);
    if (components++ == 0) first = component;
    if (!relative.empty()) relative += '/';
    relative += component;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }

  if (is_one_of(kRootFolders, first)) {
    if (components == 1 && !folder) return fail(kRootFolderAsFileText);
    return relative;
  }
  // "options.txt" passes here; "options.txt/" and "options.txt/a" fall through to the refusal.
  if (is_one_of(kRootFiles, first) && components == 1 && !folder) return relative;
  return fail(kRootNotAllowedText);
}

}  // namespace pack
