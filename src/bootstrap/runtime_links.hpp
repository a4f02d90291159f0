#pragma once
// Link entries of a Java runtime manifest are made only when following them,
// together with every other link of the same manifest, stays inside the
// runtime's folder. The test works on the manifest alone, before anything is
// on disk, so a link can never be used to reach outside the folder later.

#include <map>
#include <string>
#include <string_view>

namespace bootstrap {

// Link paths relative to the runtime folder ('/'-separated) and their targets
// (relative to the link's own folder).
using RuntimeLinks = std::map<std::string, std::string, std::less<>>;

// True when the link at `link_path` resolves inside the folder: its target is
// relative, every component of it is ".." or a safe file name, and walking it
// (following the other links, at most 40 of them in a row) never climbs out.
bool link_stays_inside(const RuntimeLinks& links, std::string_view link_path);

}  // namespace bootstrap
