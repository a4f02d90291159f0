/*
 * Resolves "<id>:<sha256>" to a folder in stages. map_instance_dir checks both parts and joins the
 * path, parse_map_folder_command then requires the marker and the game folder on disk, and
 * open_map_saves goes on to the saves folder or its only world. In the last two, a malformed text
 * and a missing folder both end as nullopt.
 */
#include "server/jobs/map_folders.hpp"

#include <algorithm>
#include <system_error>

#include "pack/names.hpp"
#include "platform/digest.hpp"
#include "platform/system.hpp"

namespace server {

namespace fs = std::filesystem;

namespace {

bool is_folder_following_links(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool is_world(const fs::path& entry) {
  return platform::is_regular_file_following_links(entry / "level.dat");
}

}  // namespace

Result<fs::path> map_instance_dir(const AppState& state, std::string_view id,
                                  std::string_view sha256) {
  // The check must precede the join: an absolute right-hand path would replace the base, and ".."
  // would climb out of it.
  if (!pack::is_valid_map_id(id) || !platform::is_lowercase_hex(sha256, 64)) {
    return fail("Некорректное описание карты.");
  }
  return state.managed_dir.value_or(state.data_dir) / "maps" / fs::path(id) / "instances" /
         fs::path(sha256);
}

std::optional<fs::path> only_world_folder(const fs::path& saves) {
  std::error_code error;
  fs::directory_iterator entries(saves, error);
  if (error) return std::nullopt;
  std::optional<fs::path> world;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return std::nullopt;
    if (!is_world(entries->path())) continue;
    if (world) return std::nullopt;
    world = entries->path();
  }
  // A failed increment can end the loop by making the iterator equal to the end one, so the error
  // is tested again before a single world is reported.
  if (error) return std::nullopt;
  return world;
}

std::optional<fs::path> parse_map_folder_command(const AppState& state, std::string_view rest) {
  // The first colon splits the text: "a:b:c" gives the id "a" and the digest "b:c", which the hex
  // check refuses.
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto instance = map_instance_dir(state, rest.substr(0, colon), rest.substr(colon + 1));
  if (!instance) return std::nullopt;
  // Without the marker the answer is nothing, even when the game folder already exists.
  if (!platform::is_regular_file_following_links(*instance / "catalog-ready")) return std::nullopt;
  fs::path game = *instance / "game";
  if (!is_folder_following_links(game)) return std::nullopt;
  return game;
}

std::optional<fs::path> open_map_saves(const AppState& state, std::string_view rest) {
  const auto game = parse_map_folder_command(state, rest);
  if (!game) return std::nullopt;
  fs::path saves = *game / "saves";
  if (!platform::is_real_directory(saves)) return std::nullopt;
  if (auto world = only_world_folder(saves)) return world;
  return saves;
}

}  // namespace server
