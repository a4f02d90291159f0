/*
 * Turns a pair of version numbers into an installed profile that loads, and returns its id. A
 * marked profile that still loads ends the call early. Otherwise the published checksum is fetched
 * first, because it decides whether the cached jar can be used, and the jar is then run with a
 * Java runtime that has to be in place already. The marker is written last, after the new profile
 * has loaded, so an interrupted install is done again on the next call.
 */
#include "bootstrap/forge_install.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "bootstrap/java_runtime.hpp"
#include "bootstrap/metadata_fetch.hpp"
#include "game/java_location.hpp"
#include "game/version_chain.hpp"
#include "pack/names.hpp"
#include "platform/digest.hpp"
#include "platform/system.hpp"
#include "platform/utf8_text.hpp"
#include "storage/json_store.hpp"
#include "storage/unicode_text.hpp"

namespace bootstrap {

namespace {

namespace fs = std::filesystem;

// The version becomes part of an address and of file names, and digits with dots leave no room for
// a slash. all_of is true for an empty text, so that case rests on is_valid_version_id.
bool is_forge_version(std::string_view version) {
  return pack::is_valid_version_id(version) &&
         std::ranges::all_of(version, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The SHA-1 the Maven publishes beside the installer.
Result<std::string> published_checksum(const cloud::HttpClient& client,
                                       const std::string& installer_url) {
  const std::string body =
      TRY(fetch_checked(client, installer_url + ".sha1", kMaxForgeChecksumBytes));
  TRY(platform::require_utf8(body));
  const std::string_view checksum = storage::trim_white_space(body);
  // The trimmed body must be the bare 40 digits: a line break at the end is accepted, a file name
  // after the digits is not.
  if (!platform::is_lowercase_hex(checksum, 40)) {
    return fail("Forge не предоставил контрольную сумму установщика.");
  }
  // The view points into body, which ends with this function, so the digits are copied out.
  return std::string(checksum);
}

// A cached installer is used while it is no larger than the cap and its SHA-1
// matches; otherwise it is fetched again and replaced.
Status ensure_installer_jar(const cloud::HttpClient& client, const std::string& installer_url,
                            const fs::path& jar, const std::string& checksum) {
  const auto cached =
      TRY(platform::digest_file(jar, platform::DigestKind::sha1, kMaxForgeInstallerBytes));
  if (cached && cached->hex == checksum) return {};

  const std::string bytes = TRY(fetch_checked(client, installer_url, kMaxForgeInstallerBytes));
  // The bytes are checked in memory before they are saved, so a bad download leaves the jar on
  // disk as it was.
  if (platform::hex_digest(platform::DigestKind::sha1, bytes) != checksum) {
    return fail("Установщик Forge не прошёл проверку.");
  }
  return storage::save_file_atomically(jar, bytes);
}

// The installer refuses a Minecraft folder without this file; one that stands
// is never touched.
Status ensure_launcher_profiles(const fs::path& minecraft) {
  const fs::path file = minecraft / "launcher_profiles.json";
  std::error_code error;
  // Links are not followed, so even a link that leads nowhere counts as present and is left alone.
  if (fs::exists(fs::symlink_status(file, error))) return {};
  const storage::JsonValue profiles = {{"profiles", storage::JsonValue::object()}};
  return storage::save_json_file(file, std::optional<storage::JsonValue>(profiles));
}

// The marker alone is not enough: when the profile or a version it builds on no longer loads, the
// install runs again.
bool installed_before(const fs::path& minecraft, const fs::path& marker,
                      std::string_view profile_id) {
  return platform::is_regular_file_following_links(marker) &&
         game::load_version_chain(minecraft, profile_id).has_value();
}

}  // namespace

Result<std::string> install_forge(const cloud::HttpClient& client, const fs::path& minecraft,
                                  std::string_view minecraft_version,
                                  std::string_view forge_version, std::string_view java_component,
                                  const ForgeInstallConfig& config,
                                  const platform::Platform& system) {
  if (!is_forge_version(forge_version)) return fail("Недопустимая версия Forge.");
  // For "1.20.1" and "47.2.0" the profile is "1.20.1-forge-47.2.0", while the Maven names the pair
  // "1.20.1-47.2.0".
  std::string profile_id = fmt::format("{}-forge-{}", minecraft_version, forge_version);
  const std::string maven_version = fmt::format("{}-{}", minecraft_version, forge_version);
  const fs::path marker = minecraft / "versions" / profile_id / kForgeMarkerName;
  if (installed_before(minecraft, marker, profile_id)) return profile_id;

  // The jar and the installer's log both go here, so the folder has to exist before either is
  // written.
  const fs::path installers = minecraft / "installers";
  std::error_code error;
  fs::create_directories(installers, error);
  if (error) return std::unexpected(AppError::system(error));

  const std::string installer_url =
      fmt::format("{}/net/minecraftforge/forge/{}/forge-{}-installer.jar", config.maven_origin,
                  maven_version, maven_version);
  // Needed even when the jar is cached, since the expected digest is not kept on disk.
  const std::string checksum = TRY(published_checksum(client, installer_url));
  const fs::path jar = installers / fmt::format("forge-{}-installer.jar", maven_version);
  TRY(ensure_installer_jar(client, installer_url, jar, checksum));
  TRY(ensure_launcher_profiles(minecraft));

  const ForgeRun run = {
      .java = game::java_home_path(minecraft, java_component, system) / "bin" / system.console_java_file,
      .installer_jar = jar,
      .minecraft = minecraft,
      .log = installers / fmt::format("forge-{}.log", maven_version),
  };
  TRY(run_forge_installer(run, config.times));
  // A successful exit does not prove that the profile exists under the expected id, so it is
  // loaded once before the install is marked as finished.
  TRY_CONTEXT("Forge не создал профиль Minecraft.",
              game::load_version_chain(minecraft, profile_id));
  TRY(storage::save_file_atomically(marker, "ok"));
  return profile_id;
}

}  // namespace bootstrap
