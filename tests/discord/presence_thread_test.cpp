/*
 * Runs the presence loop on a thread of its own against the fake Discord server and judges it by
 * the frames recorded there. Activities go in through a channel; the loop connects, shakes hands,
 * shows the main menu or the newest activity, connects again after a break, and clears the
 * activity once the last sender is gone. Frame indexes run on across connections, so a handshake
 * in the middle marks a new one. The PresenceCell tests cover the holder of the sender, which is
 * filled only once.
 */
#include "discord/presence_thread.hpp"

#include <atomic>
#include <fstream>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_discord.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using storage::JsonValue;
using test_support::DiscordAnswer;
using test_support::FakeDiscordServer;
using test_support::ReceivedDiscordFrame;

// The loop's config and the expected activities must use the same links, or the comparisons below
// would not hold.
const discord::ActivityLinks kLinks{"https://maps.test", "/download/linux"};

discord::PresenceConfig config_for(const fs::path& folder) {
  discord::PresenceConfig config;
  config.ipc.socket_folders = {folder};
  config.ipc.process_id = 4242;
  config.ipc.reply_deadline = 10s;  // the fake answers at once
  config.ipc.poll_pause = 1ms;
  // The short waits let the loop notice new activities, late servers and broken connections within
  // milliseconds.
  config.connected_wait = 5ms;
  config.disconnected_wait = 5ms;
  config.links = kLinks;
  return config;
}

JsonValue game(std::string title) {
  // The start time is fixed, so two calls with one title give equal values and the tests can build
  // the expected activity anew.
  return discord::game_activity_value(
      {.title = title, .profile_id = "1.21.1", .revision = 2, .start_seconds = 1767225600}, kLinks);
}

// The presence loop on a thread of the test's, fed through `sender`.
class PresenceLoop {
 public:
  explicit PresenceLoop(const fs::path& folder) : config_(config_for(folder)) {
    auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
    sender_.emplace(std::move(sender));
    // The thread owns the receiver but reads config_ through this, so the object must stay in
    // place until the thread has been joined.
    thread_ = std::thread([this, receiver = std::move(receiver)]() mutable {
      discord::presence_thread_main(receiver, config_);
    });
  }
  // A test may have called end() already; the second call finds no sender and no joinable thread
  // and does nothing.
  ~PresenceLoop() { end(); }

  void send(JsonValue activity) { ASSERT_TRUE(sender_->send(std::move(activity))); }

  // Drops the last sender and waits for the loop to return.
  void end() {
    // The sender has to go before the join: the loop returns only when the channel has no sender
    // left, so the other order would wait forever.
    sender_.reset();
    if (thread_.joinable()) thread_.join();
  }

 private:
  discord::PresenceConfig config_;
  std::optional<discord::PresenceSender> sender_;
  std::thread thread_;
};

bool is_handshake(const ReceivedDiscordFrame& frame) { return frame.opcode == 0; }

TEST(PresenceThread, AClientStartedLaterGetsTheCurrentActivity) {
  test_support::TempDir dir;
  PresenceLoop loop(dir.path());
  loop.send(game("Остров"));
  FakeDiscordServer server(dir / "discord-ipc-0");
  // The main menu comes first only when the thread connected before it took
  // the game's activity off the channel.
  ASSERT_TRUE(server.wait_until([](const auto& frames) {
    return !frames.empty() && frames.back().json()["args"]["activity"] == game("Остров");
  }));
  const auto frames = server.frames();
  EXPECT_TRUE(is_handshake(frames[0]));
  // The three frames at most are the handshake, perhaps the main menu, and the game.
  EXPECT_LE(frames.size(), 3u);
}

TEST(PresenceThread, StartsWithTheMainMenu) {
  test_support::TempDir dir;
  FakeDiscordServer server(dir / "discord-ipc-0");
  PresenceLoop loop(dir.path());
  ASSERT_TRUE(server.wait_for_frames(2));
  EXPECT_EQ(server.activities(), std::vector{discord::idle_activity(kLinks)});
  EXPECT_EQ(server.frames()[1].json()["args"]["pid"], 4242);
}

// While the thread waits for Discord's reply, two activities arrive: only
// the newer one is sent after the reply.
TEST(PresenceThread, OfActivitiesQueuedMeanwhileOnlyTheNewestIsSent) {
  test_support::TempDir dir;
  FakeDiscordServer server(dir / "discord-ipc-0", [](const ReceivedDiscordFrame& frame) {
    // The main menu's request stays unanswered until the test answers it.
    return frame.opcode == 0 ? test_support::answer_like_discord(frame) : DiscordAnswer{};
  });
  PresenceLoop loop(dir.path());
  // The second frame is the main menu's request, so from here on the loop is waiting for a reply
  // and both activities below pile up in the channel.
  ASSERT_TRUE(server.wait_for_frames(2));
  loop.send(game("first"));
  loop.send(game("second"));
  // The script is changed before the reply is sent, because the loop may send its next request as
  // soon as it has the reply.
  server.set_script(test_support::answer_like_discord);
  server.send(test_support::discord_reply(server.frames()[1]));
  ASSERT_TRUE(server.wait_for_frames(3));
  // The loop is ended before the activities are read, so that the clear request is among them.
  loop.end();
  const auto activities = server.activities();
  ASSERT_GE(activities.size(), 2u);
  EXPECT_EQ(activities[0], discord::idle_activity(kLinks));
  EXPECT_EQ(activities[1], game("second"));
  // What follows is only the clear request at the end.
  EXPECT_EQ(activities.size(), 3u);
  EXPECT_EQ(activities.back(), nullptr);
}

// A connection that breaks during a game costs nothing but the connection:
// the next one shows the same activity, with the game's own start time.
TEST(PresenceThread, AReconnectSendsTheInGameActivityAgain) {
  test_support::TempDir dir;
  FakeDiscordServer server(dir / "discord-ipc-0");
  PresenceLoop loop(dir.path());
  ASSERT_TRUE(server.wait_for_frames(2));
  loop.send(game("Остров"));
  ASSERT_TRUE(server.wait_for_frames(3));
  server.hang_up();
  // The five frames are handshake, main menu and game on the first connection, then handshake and
  // game on the second. The main menu is not shown again in between.
  ASSERT_TRUE(server.wait_for_frames(5));
  const auto frames = server.frames();
  EXPECT_TRUE(is_handshake(frames[3]));
  EXPECT_EQ(frames[3].connection, 2);
  EXPECT_EQ(frames[4].json()["args"]["activity"], game("Остров"));
  EXPECT_EQ(frames[4].json()["args"]["activity"]["timestamps"]["start"], 1767225600);
}

TEST(PresenceThread, WhenEverySenderIsGoneItClearsTheActivityAndEnds) {
  test_support::TempDir dir;
  FakeDiscordServer server(dir / "discord-ipc-0");
  PresenceLoop loop(dir.path());
  ASSERT_TRUE(server.wait_for_frames(2));
  loop.end();
  // The loop has returned by now, so no further frame can follow and the count of three is final.
  const auto frames = server.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].json()["args"], JsonValue({{"activity", nullptr}, {"pid", 4242}}));
}

TEST(PresenceThread, WithoutAClientItEndsWhenEverySenderIsGone) {
  test_support::TempDir dir;
  PresenceLoop loop(dir.path());
  loop.send(game("Остров"));
  loop.end();  // returns: the loop has ended
}

// A client that refuses the activity only costs the connection; the thread
// tries again on the next one.
TEST(PresenceThread, AFailedSendIsRetriedOnTheNextConnection) {
  test_support::TempDir dir;
  std::atomic<int> refused = 0;
  FakeDiscordServer server(dir / "discord-ipc-0", [&refused](const ReceivedDiscordFrame& frame) {
    // The counter moves only for activity requests, and only the first of them sees 0, so the
    // handshakes and later requests are answered normally.
    if (frame.opcode == 1 && refused++ == 0) {
      return DiscordAnswer{{test_support::discord_error_event({{"code", 4000}})}};
    }
    return test_support::answer_like_discord(frame);
  });
  PresenceLoop loop(dir.path());
  // The four frames are a handshake and the refused main menu, then a new handshake and the main
  // menu again.
  ASSERT_TRUE(server.wait_for_frames(4));
  const auto frames = server.frames();
  EXPECT_TRUE(is_handshake(frames[2]));
  EXPECT_EQ(frames[2].connection, 2);
  EXPECT_EQ(frames[3].json()["args"]["activity"], discord::idle_activity(kLinks));
}

TEST(PresenceCell, NothingIsSentBeforeTheCellIsSet) {
  discord::PresenceCell presence;
  EXPECT_FALSE(presence.is_set());
  EXPECT_FALSE(presence.send(JsonValue{{"details", "В главном меню"}}));
}

TEST(PresenceCell, IsFilledOnceEvenByRacingCallers) {
  discord::PresenceCell presence;
  std::atomic<int> made = 0;
  std::optional<platform::Receiver<discord::PresenceMessage>> kept;
  // The latch holds each thread back until all four have arrived, so that their calls of init_once
  // really compete.
  std::latch start(4);
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] {
      start.arrive_and_wait();
      presence.init_once([&] {
        ++made;
        auto [sender, receiver] = platform::make_channel<discord::PresenceMessage>();
        // The receiver is moved out of the callback to keep the channel's other end alive, so the
        // message sent below can be read back.
        kept.emplace(std::move(receiver));
        // A structured binding is not moved implicitly on return, hence the explicit move.
        return std::move(sender);
      });
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(made.load(), 1);
  ASSERT_TRUE(presence.send(JsonValue{{"details", "Главное меню"}}));
  auto message = kept->try_receive();
  ASSERT_TRUE(message);
  EXPECT_EQ((*message)["details"], "Главное меню");
}

// The names of this process's threads.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  // Linux lists each thread of the process as a folder here, with its name in the file comm.
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.push_back(name);
  }
  return names;
}

TEST(PresenceThread, SpawnedOnceNamedInFullAndShowsWhatIsSent) {
  test_support::TempDir dir;
  FakeDiscordServer server(dir / "discord-ipc-0");
  discord::PresenceCell presence;
  discord::spawn_presence_thread(presence, config_for(dir.path()));
  // The cell is already filled, so this second call must not start another thread.
  discord::spawn_presence_thread(presence, config_for(dir.path()));
  ASSERT_TRUE(presence.is_set());
  ASSERT_TRUE(server.wait_for_frames(2));
  ASSERT_TRUE(presence.send(game("Остров")));
  ASSERT_TRUE(server.wait_for_frames(3));
  EXPECT_EQ(server.activities(), (std::vector{discord::idle_activity(kLinks), game("Остров")}));
  const auto names = thread_names();
  // The cell still holds the sender, so the thread is running. Linux keeps at most 15 bytes of a
  // thread name, so a longer constant would not be found here; a count of two would mean a second
  // thread.
  EXPECT_EQ(std::ranges::count(names, discord::kPresenceThreadName), 1);
}

}  // namespace
