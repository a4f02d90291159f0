/*
 * Turns the page's text into a folder to open. The parser checks the text and then the instance on
 * disk; the saves lookup starts from the parser's result, so those checks also hold for it.
 */
#include "server/state/map_folder_commands.hpp"

#include "pack/game_folder.hpp"
#include "pack/instance_folders.hpp"
#include "platform/system.hpp"
#include "server/state/instance_folders.hpp"

namespace server {

namespace fs = std::filesystem;

std::optional<fs::path> parse_map_folder_command(const AppState& state, std::string_view text) {
  // The first colon splits the text. A second one would land in the digest part, which then fails
  // the hexadecimal check.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto instance = map_instance_dir(state, text.substr(0, colon), text.substr(colon + 1));
  if (!instance) return std::nullopt;
  if (!platform::is_regular_file_following_links(*instance / pack::kCatalogReadyMarker)) {
    return std::nullopt;
  }
  fs::path game = pack::game_dir_of(*instance);
  if (!platform::is_directory_following_links(game)) return std::nullopt;
  return game;
}

std::optional<fs::path> open_map_saves(const AppState& state, std::string_view text) {
  const auto game = parse_map_folder_command(state, text);
  if (!game) return std::nullopt;
  fs::path saves = *game / "saves";
  if (!platform::is_directory_following_links(saves)) return std::nullopt;
  if (auto world = pack::only_world_folder(saves)) return world;
  return saves;
}

}  // namespace server
