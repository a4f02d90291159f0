/*
 * Keeps the site's skin service at the head of the skin mod's source list. sync_skin_loadlist
 * looks for the mod's jar, builds the entry for the origin in use, loads or creates the
 * configuration and saves it only if the list does not already begin with that entry.
 */
#include "cloud/skin_loadlist.hpp"

#include "cloud/skin_config_file.hpp"
#include "cloud/skin_loader_jar.hpp"

namespace cloud {

namespace {

using storage::JsonValue;

// What CustomSkinLoader's list holds before the site's entry is added to a
// game folder that had no configuration.
JsonValue default_config() {
  return {{"loadlist", JsonValue::array({{{"name", "Mojang"}, {"type", "MojangAPI"}}})}};
}

// Matches by name alone, so an entry with an outdated root is found too.
bool is_site_api_source(const JsonValue& entry) {
  if (!entry.is_object()) return false;
  const auto name = entry.find("name");
  return name != entry.end() && name->is_string() &&
         (*name == "Torvish" || *name == "TorvishSkins");
}

}  // namespace

JsonValue site_skin_api_source(std::string_view origin) {
  return {
      {"name", "TorvishSkins"}, {"type", "CustomSkinAPI"}, {"root", std::string(origin) + "/csl/"}};
}

void drop_site_api_sources(JsonValue& loadlist) {
  if (!loadlist.is_array()) return;
  auto& entries = loadlist.get_ref<JsonValue::array_t&>();
  std::erase_if(entries, is_site_api_source);
}

Status sync_skin_loadlist(const SiteClient& client, const std::filesystem::path& game_folder) {
  if (!first_folder_entry(game_folder / "mods", is_skin_loader_jar)) return {};
  // The root follows the chosen origin. When a run falls back to the other address, the entry
  // differs and is replaced.
  const JsonValue entry = site_skin_api_source(client.effective_origin());
  const std::filesystem::path file = skin_config_path(game_folder);
  JsonValue document = TRY(load_skin_config(file)).value_or(default_config());
  JsonValue& loadlist = *TRY(loadlist_of(document));
  // A player's own entry at the front does not match, so the site's goes ahead of it;
  // install_site_textures must run afterwards to lead again.
  if (!loadlist.empty() && loadlist.front() == entry) return {};
  // Dropping before inserting avoids duplicates: Mojang, Torvish becomes TorvishSkins, Mojang.
  drop_site_api_sources(loadlist);
  loadlist.insert(loadlist.begin(), entry);
  return save_skin_config(file, document);
}

}  // namespace cloud
