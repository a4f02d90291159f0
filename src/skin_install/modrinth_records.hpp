#pragma once
// What the skin loader lookup reads of Modrinth's version list: every member
// named here is required, a member given twice is an error and any other
// member is skipped.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/app_error.hpp"
#include "storage/json.hpp"
#include "storage/record_members.hpp"

namespace skin_install {

struct Dependency {
  std::string dependency_type;

  bool operator==(const Dependency&) const = default;
};

struct Hashes {
  std::string sha512;  // other digests of the object are ignored

  bool operator==(const Hashes&) const = default;
};

struct ReleaseFile {
  std::string url;
  std::uint64_t size = 0;
  bool primary = false;
  Hashes hashes;

  bool operator==(const ReleaseFile&) const = default;
};

// One element of the version list.
struct ModrinthVersion {
  std::string version_type;
  std::string version_number;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::vector<Dependency> dependencies;
  std::vector<ReleaseFile> files;

  bool operator==(const ModrinthVersion&) const = default;
};

// The file the lookup settles on. Its address, size and digest are as
// Modrinth declared them and still to be checked by whoever fetches it.
struct ChosenFile {
  std::string url;
  std::uint64_t size = 0;
  std::string sha512;

  bool operator==(const ChosenFile&) const = default;
};

constexpr auto members_of(std::type_identity<Dependency>) {
  return storage::record_members<Dependency>(
      "Dependency", storage::required("dependency_type", &Dependency::dependency_type));
}

constexpr auto members_of(std::type_identity<Hashes>) {
  return storage::record_members<Hashes>("Hashes", storage::required("sha512", &Hashes::sha512));
}

constexpr auto members_of(std::type_identity<ReleaseFile>) {
  return storage::record_members<ReleaseFile>("ReleaseFile",
                                              storage::required("url", &ReleaseFile::url),
                                              storage::required("size", &ReleaseFile::size),
                                              storage::required("primary", &ReleaseFile::primary),
                                              storage::required("hashes", &ReleaseFile::hashes));
}

// Named "Release" in the reader's errors.
constexpr auto members_of(std::type_identity<ModrinthVersion>) {
  return storage::record_members<ModrinthVersion>(
      "Release", storage::required("version_type", &ModrinthVersion::version_type),
      storage::required("version_number", &ModrinthVersion::version_number),
      storage::required("game_versions", &ModrinthVersion::game_versions),
      storage::required("loaders", &ModrinthVersion::loaders),
      storage::required("dependencies", &ModrinthVersion::dependencies),
      storage::required("files", &ModrinthVersion::files));
}

}  // namespace skin_install
