/*
 * Reduces a listing of the versions folder to the ids that can be started. list_installed_versions
 * opens the folder, passes the readable entry names through the filter and sorts what is left. The
 * cheap tests on the name come before the loading of a version chain, which has to read profiles
 * from disk.
 */
#include "game/installed_versions.hpp"

#include <algorithm>

#include "game/profile_members.hpp"
#include "game/version_chain.hpp"
#include "platform/system.hpp"
#include "platform/utf8_text.hpp"

namespace game {

namespace {

// Either form is enough: an "arguments" object whose "game" is an array, even an empty one, or the
// older "minecraftArguments" text.
bool has_game_arguments(const storage::JsonValue& root) {
  const storage::JsonValue* game_list = member_at(root, {"arguments", "game"});
  return (game_list != nullptr && game_list->is_array()) ||
         text_at(root, {"minecraftArguments"}) != nullptr;
}

}  // namespace

bool is_launchable_version(const std::filesystem::path& minecraft, std::string_view id) {
  auto chain = load_version_chain(minecraft, id);
  if (!chain) return false;
  const auto* main_class = nearest_value(*chain, "mainClass");
  if (main_class == nullptr || !main_class->is_string()) return false;
  // The arguments and the jar are looked for in the root, the chain's first profile, while the
  // main class may come from a nearer one.
  const auto& root = chain->front();
  if (!has_game_arguments(root.document)) return false;
  return platform::is_regular_file_following_links(version_file(minecraft, root.id, "jar"));
}

bool installed_version_entry(const std::filesystem::path& minecraft, std::string_view name) {
  return platform::is_valid_utf8(name) && !name.starts_with(kGeneratedFabricPrefix) &&
         is_launchable_version(minecraft, name);
}

// This is text order, not version order: "1.9" comes before "1.20", since '9' is greater than '2'.
void sort_versions_descending(std::vector<std::string>& ids) {
  // std::string compares as unsigned bytes, which is the byte order of UTF-8.
  std::stable_sort(ids.begin(), ids.end(), std::greater<>());
}

std::vector<std::string> installed_version_names(
    const std::filesystem::path& minecraft, const std::vector<platform::ListedEntry>& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) {
    if (entry && installed_version_entry(minecraft, entry->name)) ids.push_back(entry->name);
  }
  return ids;
}

std::vector<std::string> list_installed_versions(const std::filesystem::path& minecraft) {
  auto versions = platform::OpenFolder::open(minecraft / "versions");
  if (!versions) return {};
  auto entries = versions->entries_past_errors();
  if (!entries) return {};
  std::vector<std::string> ids = installed_version_names(minecraft, *entries);
  sort_versions_descending(ids);
  return ids;
}

}  // namespace game
