#pragma once
// The record of an installed build (build.json in an instance folder,
// active-build.json in the data folder) and the build description inside it.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/json_store.hpp"

namespace pack {

struct Build {
  std::string name;
  std::string version;

  bool operator==(const Build&) const = default;
};

constexpr auto members_of(std::type_identity<Build>) {
  return storage::record_members<Build>("Build", storage::required("name", &Build::name),
                                        storage::required("version", &Build::version));
}

struct Installed {
  // The archive's SHA-256 as lowercase hex; it names the instance folder.
  std::string id;
  Build build;
  std::uint64_t mods = 0;
  std::uint64_t worlds = 0;
  std::uint64_t resourcepacks = 0;
  std::uint64_t shaderpacks = 0;

  bool operator==(const Installed&) const = default;
};

// Every member is required; written in this order.
constexpr auto members_of(std::type_identity<Installed>) {
  return storage::record_members<Installed>(
      "Installed", storage::required("id", &Installed::id),
      storage::required("build", &Installed::build), storage::required("mods", &Installed::mods),
      storage::required("worlds", &Installed::worlds),
      storage::required("resourcepacks", &Installed::resourcepacks),
      storage::required("shaderpacks", &Installed::shaderpacks));
}

inline constexpr char kInstalledFileName[] = "build.json";
inline constexpr char kActiveBuildFileName[] = "active-build.json";

// Upper-case letters of `id` are lower-cased, since instance folders are
// named in lower case on a case-sensitive file system.
Result<Installed> read_record(const storage::JsonValue& value, std::type_identity<Installed>);

// The record as a free JSON value (members sorted by key), for replies.
storage::JsonValue installed_to_value(const Installed& installed);

}  // namespace pack

// build.json and active-build.json: a missing file or one holding null gives none.
template <>
struct storage::JsonFile<std::optional<pack::Installed>>
    : storage::OptionalJsonFile<pack::Installed> {};
