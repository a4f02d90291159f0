#pragma once
// The activities shown on the player's Discord profile: the main menu, and
// the map being played. Every one carries the site's icon and two links.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discord/presence_cell.hpp"
#include "platform/system.hpp"
#include "storage/json.hpp"

namespace discord {

// The addresses the activities link to.
struct ActivityLinks {
  // The site's built-in origin (never its fallback), without a final "/".
  std::string site_origin;
  // The site's launcher download page for this system, e.g. "/download/linux".
  std::string download_page;
};

// The built-in site origin and this system's download page.
ActivityLinks built_in_links();

// The icon and the two link buttons, common to every activity.
storage::JsonValue base_activity(const ActivityLinks& links = built_in_links());

// The main menu: "В главном меню". The play jobs send it after a game.
storage::JsonValue idle_activity(const ActivityLinks& links = built_in_links());

// What a game shows: the map's title, the loader and Minecraft version read
// from the launched profile id, the build's revision when there is one, and
// `start_seconds`, the game's start in seconds since 1970.
struct GameActivity {
  std::string_view title;
  std::string_view profile_id;
  std::optional<std::uint32_t> revision = std::nullopt;
  std::uint64_t start_seconds = 0;
};
storage::JsonValue game_activity_value(const GameActivity& game,
                                       const ActivityLinks& links = built_in_links());

// "Forge 1.20.1", "Fabric 1.21.1" or "Minecraft <id>" for a launched profile id.
std::string loader_text(std::string_view profile_id);

// Whole seconds since 1970-01-01 00:00 UTC; 0 for a clock before that.
std::uint64_t unix_seconds(platform::WallInstant instant);

// Builds the in-game activity, started now, and hands it to the presence
// thread. Sends nothing while the cell is unset; a thread that is gone is
// ignored.
void game_activity(const PresenceCell& presence, std::string_view title,
                   std::string_view profile_id, std::optional<std::uint32_t> revision,
                   const platform::Clock& clock = platform::system_clock());

}  // namespace discord
