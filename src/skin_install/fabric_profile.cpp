/*
 * Builds a Fabric version inside the Minecraft folder from two services. The metadata service
 * gives the loader version, when the caller names none, and the profile; the Maven gives the
 * library files and, where the profile lacks them, their digests. Control runs from choosing the
 * version through checking the profile to downloading the libraries one by one, and the profile is
 * saved last, so a failure on the way does not leave a new profile that names absent libraries.
 */
#include "skin_install/fabric_profile.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "game/library_paths.hpp"
#include "game/profile_members.hpp"
#include "pack/names.hpp"
#include "platform/utf8_text.hpp"
#include "skin_install/verified_download.hpp"
#include "storage/json_store.hpp"
#include "storage/unicode_text.hpp"

namespace skin_install {

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;

constexpr std::string_view kFabricMainClass = "net.fabricmc.loader.impl.launch.knot.KnotClient";
constexpr std::string_view kLoaderListPath = "/v2/versions/loader";

// The body of a GET that must answer 200, at most `limit` bytes.
Result<std::string> fetch_body(const cloud::HttpClient& client, std::string url, std::size_t limit,
                               std::string_view status_error) {
  auto reply = TRY(client.fetch(cloud::HttpRequest::get(std::move(url)), limit));
  // A reply with another status, including other 2xx codes, becomes the caller's error text, and
  // its body is dropped.
  if (reply.head.status != 200) return fail(std::string(status_error));
  return std::move(reply.body);
}

Result<JsonValue> fetch_json(const cloud::HttpClient& client, std::string url) {
  const std::string body =
      TRY(fetch_body(client, std::move(url), kMaxFabricReplyBytes, "Сервис Fabric недоступен."));
  return storage::parse_json(body);
}

// A missing member and one that is not text both count as a mismatch.
bool has_text(const JsonValue& object, std::string_view name, std::string_view expected) {
  const std::string* text = game::text_at(object, {name});
  return text != nullptr && *text == expected;
}

// The version of the first element that is an object marked stable.
Result<std::string> first_stable_loader(const cloud::HttpClient& client,
                                        const FabricConfig& config) {
  const JsonValue list =
      TRY(fetch_json(client, fmt::format("https://{}{}", config.metadata_host, kLoaderListPath)));
  if (!list.is_array()) return std::unexpected(storage::invalid_type(list, "a sequence"));
  for (const auto& element : list) {
    const JsonValue* stable = game::member_at(element, {"stable"});
    if (stable == nullptr || !stable->is_boolean() || !stable->get<bool>()) continue;
    const JsonValue* version = game::member_at(element, {"version"});
    // The first stable element decides: if its version is missing or not text, the search ends in
    // the error below, even when a later element is stable too.
    if (version == nullptr || !version->is_string()) break;
    return version->get<std::string>();
  }
  return fail("Стабильный Fabric Loader не найден.");
}

// The profile has the id, parent and main class of this loader and version,
// and no client jar of its own.
bool is_expected_profile(const JsonValue& profile, std::string_view minecraft_version,
                         std::string_view loader_version) {
  if (!profile.is_object()) return false;
  const JsonValue* jar = game::member_at(profile, {"jar"});
  // This is the id Fabric gives its own profile, not the one it is stored under: loader 0.16.0 for
  // Minecraft 1.21 must read "fabric-loader-0.16.0-1.21".
  return has_text(profile, "id",
                  fmt::format("fabric-loader-{}-{}", loader_version, minecraft_version)) &&
         has_text(profile, "inheritsFrom", minecraft_version) &&
         has_text(profile, "mainClass", kFabricMainClass) && (jar == nullptr || jar->is_null());
}

// None of these characters needs escaping in a URL path, so the checked text can go into the
// download address as it is.
bool is_maven_path_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("+-./_").find(c) != std::string_view::npos;
}

// The library's path below libraries/, as '/'-separated text.
Result<std::string> library_relative_text(const JsonValue& library, const FabricConfig& config) {
  // The text must match exactly, closing slash included. Downloads then use the configured host
  // and not an address taken from the profile.
  if (!has_text(library, "url", fmt::format("https://{}/", config.maven_host))) {
    return fail("Неизвестное хранилище Fabric.");
  }
  const JsonValue* name = game::member_at(library, {"name"});
  if (name == nullptr || !name->is_string()) return fail("Некорректная библиотека Fabric.");
  const game::LibraryPath path = TRY(game::library_path(name->get_ref<const std::string&>()));
  std::string text = path.relative.generic_string();
  if (!platform::is_valid_utf8(text)) return fail("Некорректный путь библиотеки Fabric.");
  // On POSIX systems generic_string keeps a backslash as an ordinary character, so it is turned
  // into a slash here, before the character check, which would refuse it.
  std::ranges::replace(text, '\\', '/');
  if (!std::ranges::all_of(text, is_maven_path_character)) return fail("Недопустимый путь Fabric.");
  return text;
}

// The profile's own digest, else the one the Maven publishes beside the file.
Result<std::string> expected_sha512(const cloud::HttpClient& client, const JsonValue& library,
                                    const std::string& url) {
  const JsonValue* given = game::member_at(library, {"sha512"});
  // A digest that is present but not text counts as missing, and the Maven is asked instead.
  if (given != nullptr && given->is_string()) return given->get<std::string>();
  // A SHA-512 digest is 128 hexadecimal characters, so the small limit still leaves room for white
  // space around it.
  const std::string body = TRY(fetch_body(client, url + ".sha512", kMaxFabricChecksumBytes,
                                          "Сумма SHA-512 библиотеки Fabric недоступна."));
  TRY(platform::require_utf8(body));
  // Checksum files often end with a line break, which must not become part of the digest.
  return std::string(storage::trim_white_space(body));
}

std::optional<std::uint64_t> expected_size(const JsonValue& library) {
  const JsonValue* size = game::member_at(library, {"size"});
  // A size is optional: a missing, fractional or textual one gives no expected size rather than an
  // error.
  if (size == nullptr || !size->is_number_integer()) return std::nullopt;
  // Unsigned values are read first because those above the signed 64-bit maximum would not survive
  // the signed read below.
  if (size->is_number_unsigned()) return size->get<std::uint64_t>();
  const auto value = size->get<std::int64_t>();
  if (value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

// The relative path is worked out once and serves both as the end of the URL and as the place
// under libraries, so the two cannot differ.
Status install_library(const cloud::HttpClient& client, const fs::path& minecraft,
                       const JsonValue& library, const FabricConfig& config) {
  const std::string relative = TRY(library_relative_text(library, config));
  const std::string url = fmt::format("https://{}/{}", config.maven_host, relative);
  const std::string sha512 = TRY(expected_sha512(client, library, url));
  return download_verified(client, url, minecraft / "libraries" / fs::path(relative), sha512,
                           expected_size(library));
}

}  // namespace

std::string fabric_profile_id(std::string_view loader_version, std::string_view minecraft_version) {
  return fmt::format("{}{}-{}", kFabricProfilePrefix, loader_version, minecraft_version);
}

Result<std::string> install_fabric_loader(const cloud::HttpClient& client,
                                          const fs::path& minecraft,
                                          std::string_view minecraft_version,
                                          std::optional<std::string_view> loader_version,
                                          const FabricConfig& config) {
  std::string loader;
  if (loader_version) {
    loader = *loader_version;
  } else {
    loader = TRY(first_stable_loader(client, config));
  }
  // The version goes into the request URL, the profile id and a folder name, so it is checked here
  // whether it came from the caller or from the service.
  if (!pack::is_valid_version_id(loader)) return fail("Недопустимая версия Fabric.");

  JsonValue profile =
      TRY(fetch_json(client, fmt::format("https://{}{}/{}/{}/profile/json", config.metadata_host,
                                         kLoaderListPath, minecraft_version, loader)));
  if (!is_expected_profile(profile, minecraft_version, loader)) {
    return fail("Получен неожиданный профиль Fabric.");
  }
  const JsonValue* libraries = game::member_at(profile, {"libraries"});
  if (libraries == nullptr || !libraries->is_array()) {
    return fail("Не найден список библиотек Fabric.");
  }
  // From 1 to 49 libraries pass; 0 and 50 are refused before a download starts.
  if (libraries->empty() || libraries->size() >= kFabricLibraryLimit) {
    return fail("Недопустимое число библиотек Fabric.");
  }
  // The first failure ends the install. Libraries fetched before it are not removed here.
  for (const auto& library : *libraries) {
    TRY(install_library(client, minecraft, library, config));
  }

  std::string id = fabric_profile_id(loader, minecraft_version);
  const fs::path file = minecraft / "versions" / id / (id + ".json");
  // The libraries pointer looks into the profile, so the profile may be moved away only now that
  // the loop is done.
  TRY(storage::save_json_file(file, std::optional<JsonValue>(std::move(profile))));
  return id;
}

}  // namespace skin_install
