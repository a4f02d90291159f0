/*
 * Builds the JSON activities for the main menu and for a running game, and hands the game's one to
 * the presence cell. Both start from base_activity, which supplies the icon and buttons, and then
 * add their own keys to that object. Map title and loader text have no fixed length, so they go
 * through cut_text first. No state is kept between calls: links, clock and cell all come in as
 * arguments.
 */
#include "discord/activities.hpp"

#include <chrono>

#include <fmt/format.h>

#include "bootstrap/version_id.hpp"
#include "cloud/site_client.hpp"
#include "platform/platform.hpp"
#include "platform/utf8_text.hpp"

namespace discord {

namespace {

// Discord refuses longer texts; a refused activity would fail every send.
constexpr std::size_t kMaxTextBytes = 128;

// The longest prefix of at most `limit` bytes that ends on a character
// boundary. Bytes that are not UTF-8 are replaced first, so the cut text is
// what goes out.
std::string cut_text(std::string_view text, std::size_t limit) {
  std::string valid = platform::to_utf8_lossy(text);
  if (valid.size() <= limit) return valid;
  // Here valid is longer than the limit, so valid[end] exists. With limit 128 and a two-byte
  // letter at bytes 127 and 128, valid[128] is a continuation byte, end steps back to 127 and the
  // letter is dropped whole.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(valid[end]) & 0xC0) == 0x80) --end;
  valid.resize(end);
  return valid;
}

}  // namespace

ActivityLinks built_in_links() {
  return {std::string(cloud::kBuiltInSiteOrigin), platform::host().site_download_page};
}

storage::JsonValue base_activity(const ActivityLinks& links) {
  return {
      {"assets", {{"large_image", links.site_origin + "/torvish-icon.png"}}},
      {"buttons",
       storage::JsonValue::array({
           {{"label", "Сайт"}, {"url", links.site_origin + "/"}},
           {{"label", "Скачать лаунчер"}, {"url", links.site_origin + links.download_page}},
       })},
  };
}

storage::JsonValue idle_activity(const ActivityLinks& links) {
  storage::JsonValue activity = base_activity(links);
  activity["details"] = "В главном меню";
  return activity;
}

std::string loader_text(std::string_view profile_id) {
  const bootstrap::VersionIdParts id = bootstrap::split_version_id(profile_id);
  switch (id.loader) {
    case bootstrap::VersionIdLoader::forge:
      return fmt::format("Forge {}", id.minecraft_version);
    case bootstrap::VersionIdLoader::fabric:
      return fmt::format("Fabric {}", id.minecraft_version);
    case bootstrap::VersionIdLoader::none:
      break;
  }
  // Without a recognised loader the whole profile id is shown, not just the version split from it.
  return fmt::format("Minecraft {}", profile_id);
}

storage::JsonValue game_activity_value(const GameActivity& game, const ActivityLinks& links) {
  storage::JsonValue activity = base_activity(links);
  activity["details"] = cut_text(fmt::format("Map: {}", game.title), kMaxTextBytes);
  // Adds to the assets object from base_activity; assigning a new object here would lose
  // large_image.
  activity["assets"]["large_text"] = cut_text(loader_text(game.profile_id), kMaxTextBytes);
  activity["timestamps"] = {{"start", game.start_seconds}};
  // Without a revision the key is left out entirely. Revision 7 gives "Version: v7", and even the
  // largest 32-bit number stays far below the text limit, so nothing is cut.
  if (game.revision) activity["state"] = fmt::format("Version: v{}", *game.revision);
  return activity;
}

std::uint64_t unix_seconds(platform::WallInstant instant) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count();
  // A negative count cast to unsigned would become a huge start time, hence the 0.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

void game_activity(const PresenceCell& presence, std::string_view title,
                   std::string_view profile_id, std::optional<std::uint32_t> revision,
                   const platform::Clock& clock) {
  // Checked first so that no JSON is built for an unset cell.
  if (!presence.is_set()) return;
  (void)presence.send(game_activity_value({.title = title,
                                           .profile_id = profile_id,
                                           .revision = revision,
                                           .start_seconds = unix_seconds(clock.wall_now())}));
}

}  // namespace discord
