#pragma once
// The user's map preferences (maps.json in the data folder): the chosen map
// folder and the Minecraft version its worlds are played with.

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/json_store.hpp"

namespace user_maps {

struct Preferences {
  std::optional<std::filesystem::path> folder;
  std::optional<std::string> version;

  bool operator==(const Preferences&) const = default;
};

// Both members may be missing or null, which leaves them absent; an absent
// value is written as null.
constexpr auto members_of(std::type_identity<Preferences>) {
  return storage::record_members<Preferences>(
      "Preferences", storage::optional("folder", &Preferences::folder),
      storage::optional("version", &Preferences::version));
}

inline constexpr char kPreferencesFileName[] = "maps.json";

Result<Preferences> deserialize_preferences(const storage::JsonValue& value);
Result<Preferences> read_record(const storage::JsonValue& value, std::type_identity<Preferences>);

}  // namespace user_maps

// A missing file reads as preferences with nothing chosen.
template <>
struct storage::JsonFile<user_maps::Preferences> {
  static Result<user_maps::Preferences> read(const JsonValue& value) {
    return user_maps::deserialize_preferences(value);
  }
  static user_maps::Preferences missing() { return {}; }
  static Status write(const user_maps::Preferences& preferences, PrettyWriter& writer) {
    return writer.write(to_ordered_json(preferences));
  }
};
