#pragma once
// The launcher's user settings (settings.json in the data folder): the build
// archive, the Minecraft folder, the Java executable and the game's memory.

#include <cstdint>
#include <filesystem>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/json_store.hpp"

namespace settings {

struct Settings {
  std::filesystem::path archive;
  std::filesystem::path minecraft;
  // An absolute path, or the bare name of the platform's Java to look up.
  std::filesystem::path java;
  std::uint32_t memory = 0;  // MB

  bool operator==(const Settings&) const = default;
};

constexpr auto members_of(std::type_identity<Settings>) {
  return storage::record_members<Settings>("Settings",
                                           storage::defaulted("archive", &Settings::archive),
                                           storage::defaulted("minecraft", &Settings::minecraft),
                                           storage::defaulted("java", &Settings::java),
                                           storage::defaulted("memory", &Settings::memory));
}

inline constexpr char kSettingsFileName[] = "settings.json";

// Every member may be missing and then takes its value from `defaults`; a
// member that is present must have its type (null is refused).
Result<Settings> deserialize_settings(const storage::JsonValue& value, const Settings& defaults);
// The same with fresh defaults of this machine, for the stored file and
// request bodies.
Result<Settings> read_record(const storage::JsonValue& value, std::type_identity<Settings>);

// The record as a free JSON value (members sorted by key), for replies. A path
// that is not valid UTF-8 is an error.
Result<storage::JsonValue> settings_to_value(const Settings& settings);

}  // namespace settings

// A missing file reads as this machine's defaults; a file holding only null
// is an error.
template <>
struct storage::JsonFile<settings::Settings> {
  static Result<settings::Settings> read(const JsonValue& value) {
    return read_record(value, std::type_identity<settings::Settings>{});
  }
  static settings::Settings missing();
  static Status write(const settings::Settings& settings, PrettyWriter& writer) {
    return writer.write(to_ordered_json(settings));
  }
};
