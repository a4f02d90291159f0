// A Discord client that, after an ordinary handshake, sends small messages
// as fast as they are taken. Prints the frames per second the reader takes,
// beside a reader that only throws the bytes away (the socket's own pace);
// then, with the presence thread against such a peer, the process's
// resident memory before and after the flood and the thread's share of a
// core during it and once the peer has stopped.
//
//   presence_flood_bench [--seconds N]   (N seconds of flood; 60 by default)

#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "discord/presence_thread.hpp"
#include "support/fake_discord.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kFramesPerWrite = 500;

double resident_mb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// The CPU time the thread of that name has used, in seconds.
double thread_cpu_seconds(const std::string& name) {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string found;
    std::getline(comm, found);
    if (found != name) continue;
    std::ifstream stat(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
      if (index >= 14) ticks += std::stol(field);  // utime, stime
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  return 0;
}

std::string flood_batch() {
  std::string batch;
  for (int i = 0; i < kFramesPerWrite; ++i) {
    batch += test_support::discord_message({{"cmd", "DISPATCH"}, {"evt", "NOISE"}, {"n", i}});
  }
  return batch;
}

// Writes batches with `write` until the time is up; returns the frames sent.
template <class Write>
long flood(std::chrono::duration<double> length, Write write) {
  const std::string batch = flood_batch();
  long frames = 0;
  const auto end = Clock::now() + length;
  while (Clock::now() < end) {
    write(batch);
    frames += kFramesPerWrite;
  }
  return frames;
}

// The reader alone: this thread polls a connection of its own as fast as it
// can while a peer floods it.
double reader_frames_per_second(std::chrono::duration<double> length) {
  test_support::TempDir dir;
  test_support::FakeDiscordServer peer(dir / "discord-ipc-0");
  discord::IpcConfig config;
  config.socket_folders = {dir.path()};
  auto connection = discord::connect(config);
  if (!connection) return 0;
  std::atomic<long> sent = -1;
  std::thread flooder(
      [&] { sent = flood(length, [&peer](const std::string& batch) { peer.send(batch); }); });
  long taken = 0;
  while (sent < 0 || taken < sent) {
    auto polled = discord::poll_frame(*connection);
    if (!polled) break;
    if (*polled) ++taken;
  }
  flooder.join();
  return static_cast<double>(taken) / length.count();
}

// The socket's own pace: a socket pair whose reader throws every byte away.
double discarding_frames_per_second(std::chrono::duration<double> length) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  std::thread reader([fd = ends[1]] {
    char chunk[65536];
    while (::read(fd, chunk, sizeof chunk) > 0) {
    }
  });
  const long frames = flood(length, [fd = ends[0]](const std::string& batch) {
    std::string_view rest = batch;
    while (!rest.empty()) {
      const ssize_t sent = ::write(fd, rest.data(), rest.size());
      if (sent <= 0) return;
      rest.remove_prefix(static_cast<std::size_t>(sent));
    }
  });
  ::close(ends[0]);
  reader.join();
  ::close(ends[1]);
  return static_cast<double>(frames) / length.count();
}

int run(double seconds) {
  const std::chrono::duration<double> length(seconds);

  test_support::TempDir dir;
  test_support::FakeDiscordServer client(dir / "discord-ipc-0");
  discord::PresenceConfig config;
  config.ipc.socket_folders = {dir.path()};
  discord::PresenceCell presence;
  discord::spawn_presence_thread(presence, config);
  if (!client.wait_until([](const auto& frames) { return frames.size() >= 2; })) {
    fmt::print(stderr, "the presence thread never sent its activity\n");
    return 1;
  }

  const double before_mb = resident_mb();
  const double cpu_before_flood = thread_cpu_seconds(discord::kPresenceThreadName);
  const long frames = flood(length, [&client](const std::string& batch) { client.send(batch); });
  const double flood_share =
      (thread_cpu_seconds(discord::kPresenceThreadName) - cpu_before_flood) / seconds;
  std::this_thread::sleep_for(500ms);  // the last bytes on the socket are taken
  const double after_mb = resident_mb();

  const double quiet_seconds = std::min(5.0, seconds);
  const double cpu_start = thread_cpu_seconds(discord::kPresenceThreadName);
  std::this_thread::sleep_for(std::chrono::duration<double>(quiet_seconds));
  const double quiet_share =
      (thread_cpu_seconds(discord::kPresenceThreadName) - cpu_start) / quiet_seconds;

  const std::chrono::duration<double> rate_length(std::min(seconds, 5.0));
  const double reader_rate = reader_frames_per_second(rate_length);
  const double baseline_rate = discarding_frames_per_second(rate_length);

  fmt::print("a peer flooding small messages\n");
  fmt::print("  frames the reader takes:               {:12.0f} /s\n", reader_rate);
  fmt::print("  frames a discarding reader takes:      {:12.0f} /s\n", baseline_rate);
  fmt::print("  reader / discarding reader:            {:12.4f}x\n", reader_rate / baseline_rate);
  fmt::print("the presence thread against such a peer for {:.0f} s ({} frames sent)\n", seconds,
             frames);
  fmt::print("  resident memory before the flood:      {:12.1f} MB\n", before_mb);
  fmt::print("  resident memory after the flood:       {:12.1f} MB   (grew {:.1f} MB)\n", after_mb,
             after_mb - before_mb);
  fmt::print("  presence thread during the flood:       {:12.2f} % of a core\n",
             100.0 * flood_share);
  fmt::print("  presence thread once the peer stopped: {:12.2f} % of a core over {:.0f} s\n",
             100.0 * quiet_share, quiet_seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds") seconds = std::max(0.5, std::atof(argv[i + 1]));
  }
  const int code = run(seconds);
  // The presence thread is detached and never ends: leave without running
  // the static destructors under it.
  std::fflush(stdout);
  std::_Exit(code);
}
