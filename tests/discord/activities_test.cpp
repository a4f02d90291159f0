/*
 * Checks the activity JSON that the launcher shows in Discord, from the idle menu to a running
 * game, and how it is sent. The value builders are compared first, with fixed links and start
 * times: a base with icon and buttons, to which details, state, loader text and start are added.
 * The last test drives the sending path, where a clock gives the start and a presence cell holds
 * the sender, and reads the message from the other end of the channel.
 */
#include "discord/activities.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/platform.hpp"
#include "support/manual_clock.hpp"

namespace {

using storage::JsonValue;

// An origin unlike the built-in one, so a link that ignored the argument would show. The download
// page is a path and is appended to the origin.
const discord::ActivityLinks kLinks{"https://maps.test", "/download/linux"};

// The expected texts depend on this form: no spaces, and members in alphabetical order, such as
// `label` before `url`.
std::string compact(const JsonValue& value) { return storage::to_compact_json(value).value(); }

TEST(Activities, MainMenuWithTheSiteIconAndLinks) {
  EXPECT_EQ(compact(discord::idle_activity(kLinks)),
            R"({"assets":{"large_image":"https://maps.test/torvish-icon.png"},)"
            R"("buttons":[{"label":"Сайт","url":"https://maps.test/"},)"
            R"({"label":"Скачать лаунчер","url":"https://maps.test/download/linux"}],)"
            R"("details":"В главном меню"})");
}

// The download link follows the system's record; the origin is the
// built-in one, never the fallback.
TEST(Activities, BuiltInLinksUseTheSiteOriginAndTheSystemsDownloadPage) {
  const discord::ActivityLinks links = discord::built_in_links();
  EXPECT_EQ(links.site_origin, "https://torvish.example");
  EXPECT_EQ(links.download_page, "/download/linux");
  // The built-in links follow the running system, so the Windows page is checked through its
  // platform record and then through links made by hand.
  EXPECT_EQ(platform::windows_x64().site_download_page, "/download/windows");
  const JsonValue base = discord::base_activity({"https://w.test", "/download/windows"});
  EXPECT_EQ(base["buttons"][1]["url"], "https://w.test/download/windows");
  EXPECT_FALSE(base.contains("details"));
}

TEST(Activities, InGameWithTitleLoaderRevisionAndStart) {
  // The title becomes `Map: Остров`, revision 7 becomes `Version: v7`, and the profile id gives
  // `Forge 1.20.1`.
  const JsonValue activity = discord::game_activity_value(
      {.title = "Остров", .profile_id = "1.20.1-forge-47.2.0", .revision = 7,
       .start_seconds = 1767225600},
      kLinks);
  EXPECT_EQ(compact(activity),
            R"({"assets":{"large_image":"https://maps.test/torvish-icon.png",)"
            R"("large_text":"Forge 1.20.1"},)"
            R"("buttons":[{"label":"Сайт","url":"https://maps.test/"},)"
            R"({"label":"Скачать лаунчер","url":"https://maps.test/download/linux"}],)"
            R"("details":"Map: Остров","state":"Version: v7","timestamps":{"start":1767225600}})");
}

TEST(Activities, RevisionGivesTheStateOnlyWhenThereIsOne) {
  struct Case {
    // Absent and zero differ: revision 0 is a real one and gives `v0`. The largest 32-bit value
    // must print unsigned.
    std::optional<std::uint32_t> revision;
    std::optional<std::string> state;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {0, "Version: v0"},
      {7, "Version: v7"},
      {4294967295u, "Version: v4294967295"},
  };
  for (const auto& c : cases) {
    const JsonValue activity =
        discord::game_activity_value({.title = "t", .profile_id = "1.21.1", .revision = c.revision}, kLinks);
    // Asks for presence first, so a missing `state` member is told apart from one with an empty
    // text.
    EXPECT_EQ(activity.contains("state") ? std::optional(activity["state"].get<std::string>())
                                         : std::nullopt,
              c.state);
  }
}

TEST(Activities, LoaderTextFromTheProfileId) {
  struct Case {
    const char* profile_id;
    const char* text;
  };
  // For Forge, what stands before the first `-forge-` is the game version, so a second `-forge-`
  // changes nothing. For Fabric, the loader version after the prefix ends at the next hyphen and
  // the whole remainder is the game version, which keeps `1.21.1-pre1` together. With no remainder
  // the id is shown as it is after `Minecraft `, and an empty id leaves that word with its
  // trailing space.
  const Case cases[] = {
      {"1.20.1-forge-47.2.0", "Forge 1.20.1"},
      {"1.20.1-forge-47.2.0-forge-x", "Forge 1.20.1"},
      {"fabric-loader-0.16.5-1.21.1", "Fabric 1.21.1"},
      {"torvish-fabric-0.16.5-1.21.1", "Fabric 1.21.1"},
      {"torvish-fabric-0.16.5-1.21.1-pre1", "Fabric 1.21.1-pre1"},
      {"fabric-loader-0.16.5", "Minecraft fabric-loader-0.16.5"},
      {"torvish-fabric-0.16.5", "Minecraft torvish-fabric-0.16.5"},
      {"1.21.1", "Minecraft 1.21.1"},
      {"", "Minecraft "},
      // Forge is looked for first, anywhere in the id.
      {"fabric-loader-0.16.5-1.20.1-forge-47", "Forge fabric-loader-0.16.5-1.20.1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(discord::loader_text(c.profile_id), c.text) << c.profile_id;
    const JsonValue activity =
        discord::game_activity_value({.title = "t", .profile_id = c.profile_id}, kLinks);
    EXPECT_EQ(activity["assets"]["large_text"], c.text) << c.profile_id;
  }
}

// Details and large text are cut to 128 bytes on a character boundary.
TEST(Activities, LongTextsCutAtACharacterBoundary) {
  const std::string ascii(200, 'a');
  std::string two_byte;
  for (int i = 0; i < 100; ++i) two_byte += "ж";  // 200 bytes
  struct Case {
    const char* name;
    std::string title;
    std::string details;
  };
  // The limit includes the five bytes of `Map: `, which leaves 123 for the title. With 122 letters
  // a euro sign would end at byte 130, so it goes, and the `z` after it goes too instead of moving
  // up. With 119 letters the four-byte emoji ends exactly at 128 and stays. An invalid byte
  // becomes the three-byte replacement character.
  const Case cases[] = {
      {"200 ASCII characters", ascii, "Map: " + std::string(123, 'a')},
      {"exactly 128 bytes", std::string(123, 'b'), "Map: " + std::string(123, 'b')},
      // "Map: " and 61 letters make 127 bytes; the 62nd would end at byte 129.
      {"two-byte letters", two_byte, "Map: " + two_byte.substr(0, 122)},
      // The 124th byte of the title part falls inside the euro sign.
      {"a three-byte character across the limit", std::string(122, 'c') + "€z",
       "Map: " + std::string(122, 'c')},
      {"a four-byte character ending at the limit", std::string(119, 'd') + "😀z",
       "Map: " + std::string(119, 'd') + "😀"},
      {"bytes that are not UTF-8 replaced", "\xff", "Map: \xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    const JsonValue activity =
        discord::game_activity_value({.title = c.title, .profile_id = "1.21.1"}, kLinks);
    EXPECT_EQ(activity["details"], c.details) << c.name;
    EXPECT_LE(activity["details"].get<std::string>().size(), 128u) << c.name;
  }
  // "Minecraft x" is 11 bytes: the two-byte letters after it end on odd bytes.
  std::string long_id = "x";
  // 58 of these letters bring the text to 11 + 116 = 127 bytes, and the next would end at 129.
  // That leaves 117 bytes of the id: the `x` and 58 letters.
  for (int i = 0; i < 150; ++i) long_id += "ё";
  const JsonValue long_loader =
      discord::game_activity_value({.title = "t", .profile_id = long_id}, kLinks);
  EXPECT_EQ(long_loader["assets"]["large_text"], "Minecraft " + long_id.substr(0, 117));
}

TEST(Activities, StartInWholeSecondsAndZeroBefore1970) {
  using std::chrono::milliseconds;
  // The 999 milliseconds are dropped, not rounded up. An instant before 1970 gives 0, where a
  // plain conversion to unsigned would wrap to a huge number.
  EXPECT_EQ(discord::unix_seconds(platform::WallInstant(milliseconds(1767225600999))), 1767225600u);
  EXPECT_EQ(discord::unix_seconds(platform::WallInstant(milliseconds(0))), 0u);
  EXPECT_EQ(discord::unix_seconds(platform::WallInstant(milliseconds(-1500))), 0u);
}

TEST(Activities, GameActivityIsSentOnlyThroughASetCell) {
  test_support::ManualClock clock;
  clock.set_unix_seconds(1767225600);
  discord::PresenceCell unset;
  discord::game_activity(unset, "Остров", "1.21.1", std::nullopt, clock);  // nothing to send to

  discord::PresenceCell presence;
  // Optional because the receiver comes into being only inside the initializer below, which has to
  // hand it out while returning the sender to the cell.
  std::optional<platform::Receiver<discord::PresenceMessage>> receiver;
  presence.init_once([&] {
    auto [sender, kept] = platform::make_channel<discord::PresenceMessage>();
    receiver.emplace(std::move(kept));
    // The move must be spelled out: a structured binding is not moved implicitly on return.
    return std::move(sender);
  });
  discord::game_activity(presence, "Остров", "1.21.1", 3, clock);
  const auto sent = receiver->try_receive();
  ASSERT_TRUE(sent);
  // No links are passed here, so the message must carry the default ones, and its start must be
  // the manual clock's time.
  EXPECT_EQ(*sent, discord::game_activity_value({.title = "Остров",
                                                 .profile_id = "1.21.1",
                                                 .revision = 3,
                                                 .start_seconds = 1767225600}));
  // One call sends one message, and the earlier call with the unset cell left nothing in this
  // channel.
  EXPECT_EQ(receiver->try_receive(), std::nullopt);
}

}  // namespace
