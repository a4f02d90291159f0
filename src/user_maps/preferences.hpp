#pragma once
// The user's map preferences (maps.json in the data folder): the chosen map
// folder and the Minecraft version its worlds are played with.

#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/json_store.hpp"
#include "storage/record_reader.hpp"

namespace user_maps {

struct Preferences {
  std::optional<std::filesystem::path> folder;
  std::optional<std::string> version;

  bool operator==(const Preferences&) const = default;
};

inline constexpr char kPreferencesFileName[] = "maps.json";

// Both members may be missing or null, which leaves them absent.
Result<Preferences> deserialize_preferences(const storage::JsonValue& value);
Result<Preferences> read_record(const storage::JsonValue& value, std::type_identity<Preferences>);

}  // namespace user_maps

// A missing file reads as preferences with nothing chosen; an absent value is
// written as null.
template <>
struct storage::JsonFile<user_maps::Preferences> {
  static Result<user_maps::Preferences> read(const JsonValue& value) {
    return user_maps::deserialize_preferences(value);
  }
  static user_maps::Preferences missing() { return {}; }
  static Status write(const user_maps::Preferences& preferences, PrettyWriter& writer);
};
