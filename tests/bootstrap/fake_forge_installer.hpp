#pragma once
// A stand-in for the Forge installer: a small Java program, compiled once per
// test process, packed into an installer jar that behaves as it is told. It
// prints how it was started to both output streams, and in the install mode
// needs launcher_profiles.json, then writes the Forge profile (inheriting from
// the Minecraft version) and its one library into the folder it is given.

#include <string>

#include "support/fake_mojang_mirror.hpp"

namespace bootstrap_test {

enum class InstallerMode {
  install,     // writes the profile and the library, exits 0
  fail,        // exits 1 at once
  hang,        // writes its process id to installer.pid and never ends on its own
  no_profile,  // exits 0 without writing anything
};

// The bytes of an installer jar for this pair of versions.
std::string fake_forge_installer_jar(InstallerMode mode, const std::string& minecraft_version,
                                     const std::string& forge_version);

// "<minecraft>-forge-<forge>", and the Maven path of its library below libraries/.
std::string forge_library_path(const std::string& minecraft_version,
                               const std::string& forge_version);

// Publishes such an installer and its checksum at their Forge Maven URLs.
void serve_forge_installer(test_support::FakeMojangMirror& mirror,
                           const std::string& minecraft_version, const std::string& forge_version,
                           InstallerMode mode = InstallerMode::install);

}  // namespace bootstrap_test
