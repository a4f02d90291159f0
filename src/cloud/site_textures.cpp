/*
 * Downloads a player's skin and cape into a game folder and makes them the first source in the
 * skin mod's list. install_site_textures drives it: it checks the nickname, asks the site for the
 * texture profile, loads the mod's configuration, stores the images and only then edits and saves
 * the list. The nickname check has to come first, because the name goes unescaped into URLs and
 * into a folder path.
 */
#include "cloud/site_textures.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "cloud/site_request.hpp"
#include "cloud/skin_config_file.hpp"
#include "cloud/skin_texts.hpp"
#include "pack/names.hpp"
#include "platform/files.hpp"
#include "platform/system.hpp"
#include "storage/json_store.hpp"

namespace cloud {

namespace {

namespace fs = std::filesystem;
using storage::JsonValue;

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Both written into new entries and used to recognise old ones. With another prefix, entries
// already in players' files would no longer be found and would pile up.
constexpr std::string_view kUserEntryPrefix = "TorvishSkins · ";

bool is_nickname_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_user_texture_source(const JsonValue& entry) {
  if (!entry.is_object()) return false;
  const auto name = entry.find("name");
  return name != entry.end() && name->is_string() &&
         name->get_ref<const std::string&>().starts_with(kUserEntryPrefix);
}

// The texture profile's `textures` object, or the error that ends the call.
Result<JsonValue> fetch_textures(const SiteClient& client, std::string_view nickname) {
  // The empty token makes this a call without a session: the profile is asked for by nickname
  // alone.
  auto reply = TRY(site_request(client, fmt::format("/csl/{}.json", nickname), "", std::nullopt));
  if (reply.status != 200) return fail(std::string(skin_texts::kNoTextureProfile));
  if (reply.body.is_object()) {
    const auto textures = reply.body.find("textures");
    if (textures != reply.body.end() && textures->is_object()) return std::move(*textures);
  }
  return fail(std::string(skin_texts::kEmptyTextureProfile));
}

Status store_image(const SiteClient& client, std::string_view nickname, std::string_view kind,
                   const fs::path& target) {
  // Goes to the HTTP client directly because site_request would parse the reply as JSON; the full
  // URL is therefore built here.
  auto reply = TRY(client.api_agent().fetch(
      HttpRequest::get(
          fmt::format("{}/csl/textures/{}/{}.png", client.effective_origin(), nickname, kind)),
      kSiteTextureLimit));
  if (reply.head.status != 200) return fail(std::string(skin_texts::kTextureDownloadFailed));
  const std::string body = TRY(std::move(reply.body));
  // Checked before saving, so a page or error text sent with status 200 never replaces an image
  // already on disk.
  if (!body.starts_with(kPngSignature)) return fail(std::string(skin_texts::kNotPng));
  return storage::save_file_atomically(target, body);
}

// A missing file is success, so this can be called without knowing whether there was a cape. A
// folder at that path is left alone.
Status delete_if_file(const fs::path& path) {
  if (!platform::is_regular_file_following_links(path)) return {};
  auto removed = platform::remove_file(path);
  if (!removed) return std::unexpected(AppError::system(removed.error()));
  return {};
}

}  // namespace

// The character rule alone is not enough, as the name also becomes a folder; is_safe_file_name has
// the last word.
bool is_texture_nickname(std::string_view nickname) {
  return nickname.size() >= 3 && nickname.size() <= 16 &&
         std::ranges::all_of(nickname, is_nickname_character) && pack::is_safe_file_name(nickname);
}

JsonValue user_texture_source(std::string_view nickname, bool slim) {
  return {
      {"cape", "TorvishSkins/{USERNAME}/cape.png"},
      {"checkPNG", true},
      {"model", slim ? "slim" : "default"},
      {"name", std::string(kUserEntryPrefix) + std::string(nickname)},
      {"skin", "TorvishSkins/{USERNAME}/skin.png"},
      {"type", "Legacy"},
  };
}

void drop_user_texture_sources(JsonValue& loadlist) {
  if (!loadlist.is_array()) return;
  std::erase_if(loadlist.get_ref<JsonValue::array_t&>(), is_user_texture_source);
}

Status install_site_textures(const SiteClient& client, const fs::path& game_folder,
                             std::string_view nickname) {
  if (!is_texture_nickname(nickname)) return fail(std::string(skin_texts::kBadNickname));
  const JsonValue textures = TRY(fetch_textures(client, nickname));
  // Presence of the key decides, not its value: {"slim": null} still selects the slim model.
  const bool slim = textures.contains("slim");
  const bool cape = textures.contains("cape");

  const fs::path file = skin_config_path(game_folder);
  auto document = TRY(load_skin_config(file));
  // No configuration file means there is no list to edit, which is not an error.
  if (!document) return {};

  const fs::path folder = file.parent_path() / "TorvishSkins" / fs::path(std::string(nickname));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(AppError::system(error));
  TRY(store_image(client, nickname, "skin", folder / "skin.png"));
  if (cape) {
    TRY(store_image(client, nickname, "cape", folder / "cape.png"));
  } else {
    // The entry names cape.png whether or not the player has one, so a cape left from an earlier
    // run would still be shown.
    TRY(delete_if_file(folder / "cape.png"));
  }

  // Points into document, so the edits below change what is saved.
  JsonValue& loadlist = *TRY(loadlist_of(*document));
  // Removes other players' entries as well, leaving one at most. With A's entry first and the
  // site's second, installing B gives B's entry, then the site's.
  drop_user_texture_sources(loadlist);
  loadlist.insert(loadlist.begin(), user_texture_source(nickname, slim));
  return save_skin_config(file, *document);
}

}  // namespace cloud
