/*
 * Runs the Discord connection code against fake servers on real Unix sockets in temporary folders,
 * and checks which socket is chosen, which bytes are sent and which answers make a call fail. The
 * connect tests give discord::connect a list of folders to search. The DiscordPoll fixture
 * completes a handshake first and then drives poll_frame, write_frame and send_set_activity on
 * that one connection. The fake has recorded the handshake as frame 0 by then, so the first frame
 * a fixture test causes is frames()[1].
 */
#include "discord/connection.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <regex>
#include <thread>

#include "discord/frame.hpp"
#include "support/fake_discord.hpp"
#include "support/fixed_environment.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using storage::JsonValue;
using test_support::DiscordAnswer;
using test_support::FakeDiscordServer;
using test_support::ReceivedDiscordFrame;

// Replies come at once from the fake; the deadline only bounds a broken run.
discord::IpcConfig config_for(std::vector<fs::path> folders,
                              std::chrono::milliseconds deadline = 10s) {
  discord::IpcConfig config;
  config.socket_folders = std::move(folders);
  // This id and the process id below appear again as literals in the expected handshake and
  // request texts, so they have to change together.
  config.application_id = "1234567890123456789";
  config.process_id = 4242;
  config.reply_deadline = deadline;
  config.poll_pause = 1ms;
  return config;
}

// Polls until a message or an error comes (the fake's bytes are already on
// their way when its calls return).
Result<JsonValue> next_message(discord::PresenceConnection& connection) {
  // The loop has no deadline of its own: it asks again at once while no whole message is there, so
  // it may only be used when a message or an error is sure to come.
  for (;;) {
    auto polled = discord::poll_frame(connection);
    // The result has two layers: the outer one fails on a broken connection, the inner one is
    // empty while there is nothing to hand out.
    if (!polled) return std::unexpected(polled.error());
    if (*polled) return **polled;
  }
}

TEST(DiscordConnect, WithoutAServerEveryNameFailsAndTheIpcIsUnavailable) {
  test_support::TempDir dir;
  // Entries that are no listening socket are passed over like missing ones.
  test_support::write_file(dir / "discord-ipc-0", "stale");
  fs::create_directory(dir / "discord-ipc-1");
  // Name 0 is a regular file, name 1 a folder, and the second search folder does not exist. All
  // these different failures have to end in the one general error, not in the text of the last
  // attempt.
  auto connected = discord::connect(config_for({dir.path(), dir / "missing"}));
  ASSERT_FALSE(connected);
  EXPECT_EQ(connected.error().whole(), "Discord IPC is unavailable");
}

TEST(DiscordConnect, FindsTheOnlyServerAndSendsTheHandshake) {
  test_support::TempDir dir;
  // The server has name 3 in the second folder, so the search may stop neither at the first
  // missing name nor after a folder without any socket.
  FakeDiscordServer server(dir / "discord-ipc-3");
  test_support::TempDir empty;
  auto connected = discord::connect(config_for({empty.path(), dir.path()}));
  ASSERT_TRUE(connected) << connected.error().whole();
  // The connect returns only after the handshake was answered, so the frame is read here without
  // waiting for it.
  const auto frames = server.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].opcode, 0u);
  EXPECT_EQ(frames[0].payload, R"({"client_id":"1234567890123456789","v":1})");
}

// A socket served by a child process that runs as the user `nobody`. The
// child reports how it ended: kSentNothing when it was connected to and the
// other end closed without writing a byte.
class OtherUserSocket {
 public:
  // These are exit codes of the child, so they must lie between 0 and 255; outcome() keeps -1 for
  // a child that gave no code.
  static constexpr int kSentNothing = 0;
  static constexpr int kReceivedBytes = 1;
  static constexpr int kNeverConnected = 2;
  static constexpr int kCannotListen = 3;

  OtherUserSocket(const fs::path& path, const passwd& user) {
    // The zero fill supplies the terminator after the path, because the copy below takes only the
    // path's own bytes.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    // The child writes one byte into this pipe once it listens, so the parent cannot try to
    // connect before the socket exists.
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    // The child leaves through _exit only, so it never runs the test's destructors or the rest of
    // the test program. It gives up its groups before its user id, because after setuid it would
    // no longer be allowed to change them.
    if (child_ == 0) {
      ::close(ready[0]);
      // Credentials are those of the process when it begins to listen.
      if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 ||
          ::setuid(user.pw_uid) != 0) {
        ::_exit(kCannotListen);
      }
      const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
      // The bind creates the socket file as the other user, who therefore needs write access to
      // the folder that holds it.
      if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
          ::listen(listener, 1)) {
        ::_exit(kCannotListen);
      }
      (void)!::write(ready[1], "r", 1);
      // A listening socket becomes readable when a connection is pending. The limit of 20 seconds
      // makes the child end by itself if nobody connects.
      pollfd waiting{listener, POLLIN, 0};
      if (::poll(&waiting, 1, 20000) != 1) ::_exit(kNeverConnected);
      const int client = ::accept(listener, nullptr, nullptr);
      // A read of 0 bytes means that the peer closed without writing. A byte received counts as
      // kReceivedBytes, and so does a failed accept or read.
      char byte;
      ::_exit(client >= 0 && ::read(client, &byte, 1) == 0 ? kSentNothing : kReceivedBytes);
    }
    ::close(ready[1]);
    char byte;
    // The parent has closed its own write end by now, so a child that exits early makes this read
    // return 0 instead of blocking, and listening_ stays false.
    listening_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }

  bool listening() const { return listening_; }

  // Waits for the child to end and returns its exit code.
  int outcome() {
    int status = 0;
    if (child_ <= 0 || ::waitpid(child_, &status, 0) != child_) return -1;
    // The child is reaped, so its pid may be given to another process. Forgetting it keeps the
    // destructor from killing that one, and makes a second call return -1.
    child_ = -1;
    // A child ended by a signal has no exit code and is reported as -1, which matches none of the
    // constants.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A test that stops at a failed assertion never reaches outcome(), so a child still on record is
  // killed and reaped here.
  ~OtherUserSocket() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }

 private:
  // The value is -1 before the fork, after a failed fork and after the child was reaped. Only a
  // positive value may be passed to kill, as -1 there would address every process within reach.
  pid_t child_ = -1;
  bool listening_ = false;
};

// A client of another local user, reached by its name in a shared folder or
// through a link in our own folder, is passed over without a byte sent to it;
// our own client after it is used.
TEST(DiscordConnect, ASocketOfAnotherUserIsPassedOver) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to act as nobody";
  for (const bool through_link : {false, true}) {
    test_support::TempDir dir;
    // The other user needs the execute bit to pass through this folder on the way to the shared
    // one; being able to list it is not needed.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    // Handing over the folder lets the child create its socket there after it has given up root.
    ASSERT_EQ(::chown(shared.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const fs::path ours = dir / "ours";
    fs::create_directory(ours);

    OtherUserSocket other(shared / "discord-ipc-0", *nobody);
    ASSERT_TRUE(other.listening()) << through_link;
    if (through_link) fs::create_symlink(shared / "discord-ipc-0", ours / "discord-ipc-0");
    FakeDiscordServer server(ours / "discord-ipc-1");

    // In both rounds the foreign socket comes before ours: in the first through the order of the
    // folders, in the second through the name, since the link is number 0 and our server number 1.
    const auto folders = through_link ? std::vector{ours} : std::vector{shared, ours};
    auto connected = discord::connect(config_for(folders));
    ASSERT_TRUE(connected) << through_link << connected.error().whole();
    EXPECT_EQ(server.frames().size(), 1u) << through_link;
    // The code also shows that the foreign socket was really connected to and then dropped. Had
    // the search skipped it without connecting, the child would report kNeverConnected after its
    // 20 seconds.
    EXPECT_EQ(other.outcome(), OtherUserSocket::kSentNothing) << through_link;
  }
}

// The Flatpak and Snap clients keep their sockets in sub-folders of the
// runtime folder.
TEST(DiscordConnect, FindsAPackagedClientInTheRuntimeFolder) {
  for (const char* below : {"app/com.discordapp.Discord", "snap.discord"}) {
    test_support::TempDir runtime;
    fs::create_directories(runtime / below);
    FakeDiscordServer server(runtime / below / "discord-ipc-0");
    const test_support::FixedEnvironment environment{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    // The folders come from the platform code and not from a list written here, so the test covers
    // the folder list and the search together.
    auto connected = discord::connect(config_for(platform::discord_ipc_folders(environment)));
    EXPECT_TRUE(connected) << below;
    EXPECT_EQ(server.frames().size(), 1u) << below;
  }
}

TEST(DiscordConnect, HandshakeAnswersThatFailTheConnect) {
  struct Case {
    const char* name;
    std::vector<std::string> answer;
    const char* error;  // none: only that it fails
  };
  // Silence and unrelated messages give the same error, because neither ends the wait for the
  // ready event. The frame that is too large has 65537 bytes of payload, one more than the largest
  // that is taken.
  const Case cases[] = {
      {"error event",
       {test_support::discord_error_event({{"code", 4000}, {"message", "Invalid Client ID"}})},
       R"({"code":4000,"message":"Invalid Client ID"})"},
      {"close frame", {test_support::discord_frame(2, R"({"code":1000})")}, "Discord closed IPC"},
      {"silence", {}, "Discord did not reply"},
      {"other messages only",
       {test_support::discord_message({{"cmd", "DISPATCH"}, {"evt", "X"}})},
       "Discord did not reply"},
      {"a payload that is not JSON", {test_support::discord_frame(1, "{no")}, nullptr},
      {"a frame too large",
       {test_support::discord_frame(1, std::string(65537, ' '))},
       "Discord frame is too large"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    // The fake gives the case's answer whatever frame it receives; an empty list means that it
    // stays silent.
    FakeDiscordServer server(dir / "discord-ipc-0",
                             [&c](const ReceivedDiscordFrame&) { return DiscordAnswer{c.answer}; });
    // The cases without a usable answer run through the whole deadline, so it is cut to 300 ms
    // here.
    auto connected = discord::connect(config_for({dir.path()}, 300ms));
    ASSERT_FALSE(connected) << c.name;
    if (c.error) {
      EXPECT_EQ(connected.error().whole(), c.error) << c.name;
    }
  }
}

TEST(DiscordConnect, FramesAfterTheReadyEventStayForLaterPolls) {
  test_support::TempDir dir;
  FakeDiscordServer server(dir / "discord-ipc-0", [](const ReceivedDiscordFrame&) {
    // All three messages go out in one write. The one before the ready event is dropped, while the
    // one after it may already be off the socket when connect returns, so the connection has to
    // carry it along.
    return DiscordAnswer{{test_support::discord_message({{"evt", "X"}}) +
                          test_support::discord_ready() +
                          test_support::discord_message({{"evt", "AFTER"}})}};
  });
  auto connection = discord::connect(config_for({dir.path()}));
  ASSERT_TRUE(connection);
  EXPECT_EQ(next_message(*connection), JsonValue({{"evt", "AFTER"}}));
}

// A connection to the fake after an ordinary handshake.
class DiscordPoll : public testing::Test {
 protected:
  // A failed assertion in SetUp makes GoogleTest skip the test body, so the tests may dereference
  // connection_ without a check.
  void SetUp() override {
    auto connected = discord::connect(config_for({dir_.path()}));
    ASSERT_TRUE(connected) << connected.error().whole();
    connection_.emplace(std::move(*connected));
  }

  // The order of these members matters: the server's socket lies in the folder, so the folder is
  // made first, and on destruction the connection goes first and the folder last.
  test_support::TempDir dir_;
  FakeDiscordServer server_{dir_ / "discord-ipc-0"};
  std::optional<discord::PresenceConnection> connection_;
};

TEST_F(DiscordPoll, NothingYet) {
  // An idle connection is no error: the poll succeeds and its inner optional is empty.
  auto polled = discord::poll_frame(*connection_);
  ASSERT_TRUE(polled);
  EXPECT_EQ(*polled, std::nullopt);
}

TEST_F(DiscordPoll, AFrameSplitAcrossReadsComesWholeAfterItsLastByte) {
  const std::string frame = test_support::discord_message({{"evt", "SPLIT"}});
  // The header takes 8 bytes, so the cuts fall inside the header, exactly between header and
  // payload, and just before the last byte. The rounds share one connection, so each one also
  // shows that the round before left no bytes behind.
  for (const std::size_t cut : {std::size_t{3}, std::size_t{8}, frame.size() - 1}) {
    server_.send(frame.substr(0, cut));
    auto first = discord::poll_frame(*connection_);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, std::nullopt) << cut;
    server_.send(frame.substr(cut));
    auto second = discord::poll_frame(*connection_);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, JsonValue({{"evt", "SPLIT"}})) << cut;
  }
}

TEST_F(DiscordPoll, TwoFramesReadAtOnceComeFromTwoPolls) {
  server_.send(test_support::discord_message({{"n", 1}}) +
               test_support::discord_message({{"n", 2}}));
  // Both frames may leave the socket in the first poll, so the second message must be kept until
  // the next call. The third poll shows that neither is handed out twice.
  EXPECT_EQ(discord::poll_frame(*connection_), JsonValue({{"n", 1}}));
  EXPECT_EQ(discord::poll_frame(*connection_), JsonValue({{"n", 2}}));
  EXPECT_EQ(discord::poll_frame(*connection_), std::nullopt);
}

// A peer that sends small messages as fast as it can for a few seconds:
// each poll hands out one of them, the memory kept stays within one read's
// worth, and every frame sent is consumed, in order.
TEST_F(DiscordPoll, AFloodOfSmallFramesIsConsumedWithinBoundedMemory) {
  std::atomic<bool> flooding = true;
  std::atomic<int> sent = 0;
  std::thread peer([&] {
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
      std::string batch;
      for (int i = 0; i < 200; ++i) {
        // The count is raised only after the batch is sent, so the numbers run on without a gap: 0
        // to 199 in the first batch, 200 to 399 in the second.
        batch += test_support::discord_message({{"n", sent.load() + i}});
      }
      server_.send(batch);
      sent += 200;
    }
    // This comes after the last addition to sent. The loop below reads the flag before the count,
    // so once it sees false the count it compares with is final.
    flooding = false;
  });
  int consumed = 0;
  std::size_t most_unread = 0;
  std::size_t most_queued = 0;
  bool in_order = true;
  while (flooding || consumed < sent) {
    auto polled = discord::poll_frame(*connection_);
    if (!polled) {
      ADD_FAILURE() << polled.error().whole();
      connection_.reset();  // the peer's writes then fail and it stops
      break;
    }
    // Both sizes are taken after each poll, so they measure what the connection holds on to
    // between calls.
    most_unread = std::max(most_unread, connection_->received.unread().size());
    most_queued = std::max(most_queued, connection_->messages.size());
    if (!*polled) continue;
    // The next number must equal the count of messages consumed before it. A lost, repeated or
    // swapped message makes this false, and it stays false.
    in_order = in_order && (**polled)["n"] == consumed;
    ++consumed;
  }
  peer.join();
  ASSERT_TRUE(connection_);
  EXPECT_EQ(consumed, sent.load());
  EXPECT_TRUE(in_order);
  EXPECT_EQ(discord::poll_frame(*connection_), std::nullopt);
  // The messages of one read come from at most that many bytes, each frame
  // of at least 9.
  EXPECT_LE(most_unread, discord::FrameBuffer::kMaxUnread);
  // The 9 is the header of 8 bytes plus the shortest JSON text, a single digit.
  EXPECT_LE(most_queued, discord::FrameBuffer::kMaxUnread / 9);
}

TEST_F(DiscordPoll, PingsAnsweredWithTheSamePayloadAndOtherOpcodesDropped) {
  // All four frames arrive in one write and a single poll has to get past the first three to the
  // message. The payloads x and y are not JSON, so parsing them would fail the poll.
  server_.send(test_support::discord_frame(3, R"({"p":"ä1"})") +
               test_support::discord_frame(4, "x") + test_support::discord_frame(9, "y") +
               test_support::discord_message({{"n", 1}}));
  EXPECT_EQ(discord::poll_frame(*connection_), JsonValue({{"n", 1}}));
  // The pong is frame 1, after the handshake. Its payload holds a letter outside ASCII, so the
  // comparison shows that the bytes are echoed unchanged.
  ASSERT_TRUE(server_.wait_for_frames(2));
  const auto pong = server_.frames()[1];
  EXPECT_EQ(pong.opcode, 4u);
  EXPECT_EQ(pong.payload, R"({"p":"ä1"})");
}

TEST_F(DiscordPoll, AFrameOf65537BytesIsRefused) {
  server_.send(test_support::discord_frame(1, std::string(65537, ' ')));
  auto polled = discord::poll_frame(*connection_);
  ASSERT_FALSE(polled);
  EXPECT_EQ(polled.error().whole(), "Discord frame is too large");
}

TEST_F(DiscordPoll, TheLargestFrameIsTakenOverTwoReads) {
  // The text around the value, {"s":""}, takes 8 characters, so 65536 - 8 letters give a payload
  // of exactly the largest size.
  const JsonValue big = {{"s", std::string(65536 - 8, 'q')}};
  ASSERT_EQ(big.dump().size(), 65536u);
  server_.send(test_support::discord_message(big));
  // With its header the frame has 65544 bytes, and a poll that has read only a part of them
  // returns empty, so the test polls until the message is whole.
  EXPECT_EQ(next_message(*connection_), big);
}

// Frames that came before the client hung up are still read; then the poll
// reports the closed connection.
TEST_F(DiscordPoll, AClientThatHangsUpIsNoticedByThePoll) {
  server_.send(test_support::discord_message({{"n", 1}}));
  server_.hang_up();
  EXPECT_EQ(next_message(*connection_), JsonValue({{"n", 1}}));
  // This tests the outer result: a poll that merely found nothing would count as a success and
  // fail the expectation.
  EXPECT_FALSE(discord::poll_frame(*connection_));
}

// The process survives writes to a connection the client has closed: they
// fail instead of raising SIGPIPE.
TEST_F(DiscordPoll, WritingAfterTheClientClosedFailsWithoutEndingTheProcess) {
  server_.hang_up();
  Status written;
  // The first writes may still be accepted, so the loop goes on until one fails, for at most 1000
  // writes of 4096 bytes. It needs written to begin as a success, or it would not write at all.
  for (int i = 0; i < 1000 && written; ++i) {
    written = discord::write_frame(*connection_, 1, std::string(4096, 'w'));
  }
  EXPECT_FALSE(written);
  EXPECT_FALSE(discord::send_set_activity(*connection_, std::nullopt, config_for({dir_.path()})));
}

TEST_F(DiscordPoll, ClearRequestBytesAndTheMatchingReply) {
  auto reply = discord::send_set_activity(*connection_, std::nullopt, config_for({dir_.path()}));
  ASSERT_TRUE(reply) << reply.error().whole();
  ASSERT_TRUE(server_.wait_for_frames(2));
  const auto request = server_.frames()[1];
  EXPECT_EQ(request.opcode, 1u);
  std::smatch nonce;
  // The keys come in sorted order and without spaces. The nonce differs from run to run, so only
  // its form of 64 lowercase hex digits is fixed, and it is captured to be compared with the
  // reply.
  const std::regex form(
      R"re(\{"args":\{"activity":null,"pid":4242\},"cmd":"SET_ACTIVITY","nonce":"([0-9a-f]{64})"\})re");
  ASSERT_TRUE(std::regex_match(request.payload, nonce, form)) << request.payload;
  EXPECT_EQ((*reply)["nonce"], nonce[1].str());

  // Every request has a nonce of its own.
  ASSERT_TRUE(discord::send_set_activity(*connection_, JsonValue{{"details", "d"}},
                                         config_for({dir_.path()})));
  // Frame 2 is the second request, after the handshake and the clear request. Its reply has come
  // already, so the fake must hold it.
  EXPECT_NE(server_.frames()[2].json()["nonce"], nonce[1].str());
  EXPECT_EQ(server_.frames()[2].json()["args"]["activity"], JsonValue({{"details", "d"}}));
}

TEST_F(DiscordPoll, APingWhileWaitingForTheReplyIsAnsweredAndTheWaitGoesOn) {
  // The request is kept outside the script because the reply must quote its nonce, while the frame
  // at hand when the reply is sent is the pong.
  std::optional<ReceivedDiscordFrame> request;
  server_.set_script([&request](const ReceivedDiscordFrame& frame) -> DiscordAnswer {
    if (frame.opcode == 1) {
      request = frame;
      return {{test_support::discord_frame(3, "ping-1")}};
    }
    // The reply comes only once the pong has.
    if (frame.opcode == 4 && request) return {{test_support::discord_reply(*request)}};
    return {};
  });
  auto reply = discord::send_set_activity(*connection_, std::nullopt, config_for({dir_.path()}));
  ASSERT_TRUE(reply) << reply.error().whole();
  const auto frames = server_.frames();
  // The three frames are the handshake, the request and the pong; a request sent again after the
  // ping would make it four.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].opcode, 4u);
  EXPECT_EQ(frames[2].payload, "ping-1");
}

TEST_F(DiscordPoll, RepliesToOtherRequestsAreSkipped) {
  server_.set_script([](const ReceivedDiscordFrame& frame) {
    // One write carries a reply with a wrong nonce of the usual length, one without a nonce and
    // then the matching one. Taking the first SET_ACTIVITY message for the answer would return the
    // wrong reply.
    return DiscordAnswer{{test_support::discord_reply(frame, std::string(64, '0')) +
                          test_support::discord_message({{"cmd", "SET_ACTIVITY"}}) +
                          test_support::discord_reply(frame)}};
  });
  auto reply = discord::send_set_activity(*connection_, std::nullopt, config_for({dir_.path()}));
  ASSERT_TRUE(reply) << reply.error().whole();
  EXPECT_EQ((*reply)["nonce"], server_.frames()[1].json()["nonce"]);
}

TEST_F(DiscordPoll, RequestAnswersThatFailIt) {
  struct Case {
    const char* name;
    test_support::DiscordScript script;
    const char* error;
  };
  const Case cases[] = {
      {"only another request's reply",
       [](const ReceivedDiscordFrame& frame) {
         return DiscordAnswer{{test_support::discord_reply(frame, "other")}};
       },
       "Discord did not reply"},
      {"silence", [](const ReceivedDiscordFrame&) { return DiscordAnswer{}; },
       "Discord did not reply"},
      {"an error event whatever its nonce",
       [](const ReceivedDiscordFrame&) {
         // The nonce x belongs to no request, yet the error ends the wait: only ordinary replies
         // are matched by nonce.
         return DiscordAnswer{{test_support::discord_message(
             {{"evt", "ERROR"}, {"nonce", "x"}, {"data", {{"code", 4002}}}})}};
       },
       R"({"code":4002})"},
      {"a close frame",
       [](const ReceivedDiscordFrame&) {
         return DiscordAnswer{{test_support::discord_frame(2, "{}")}};
       },
       "Discord closed IPC"},
  };
  // The cases run one after another on the same connection, so a request that failed or timed out
  // must not spoil the next one.
  for (const auto& c : cases) {
    server_.set_script(c.script);
    auto reply =
        discord::send_set_activity(*connection_, std::nullopt, config_for({dir_.path()}, 300ms));
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error().whole(), c.error) << c.name;
  }
}

}  // namespace
