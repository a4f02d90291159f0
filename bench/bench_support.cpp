/*
 * Derives file sizes and contents from integer mixing alone, with no state kept between calls, and
 * runs shell commands to completion. The same mixer feeds both the sizes and the bytes.
 */
#include "bench_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "platform/process.hpp"

namespace bench {

namespace {

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 32);
}

}  // namespace

std::uint64_t spread(std::size_t index, std::uint64_t low, std::uint64_t high) {
  const double u = static_cast<double>(mix(index * 0x9E3779B97F4A7C15ull + 7) % 1'000'000) / 1e6;
  // Squaring u, which stays below 1, pulls sizes towards low: from 0 to 100, u = 0.5 gives 25. low
  // must not exceed high, or the unsigned difference wraps.
  return low + static_cast<std::uint64_t>(static_cast<double>(high - low) * u * u);
}

std::string make_content(std::uint64_t size, Content content, std::uint64_t seed) {
  std::string out(size, '\0');
  static constexpr std::string_view words[] = {"enabled=true\n",
                                               "# comment line\n",
                                               "speed: 1.5\n",
                                               "recipe {\n",
                                               "  item = \"minecraft:stone\"\n",
                                               "}\n"};
  // mix maps 0 to 0, so a zero state would never change; adding 1 keeps seed 0 clear of that.
  std::uint64_t state = mix(seed + 1);
  for (std::uint64_t at = 0; at < size;) {
    state = mix(state);
    if (content == Content::text) {
      const auto word = words[state % std::size(words)];
      // The last word is cut short so that the text ends at exactly size bytes.
      const auto n = std::min<std::uint64_t>(word.size(), size - at);
      out.replace(at, n, word.substr(0, n));
      at += n;
      continue;
    }
    // The last two of every five 4096-byte sectors keep their zeros, first at offsets 12288 to
    // 20479.
    const bool padding = content == Content::sectors && (at / 4096) % 5 >= 3;
    const auto n = std::min<std::uint64_t>(8, size - at);
    if (!padding) std::memcpy(out.data() + at, &state, n);
    at += n;
  }
  return out;
}

void run_shell(const std::string& script) {
  auto child = platform::ChildProcess::start({.program = "/bin/sh",
                                              .arguments = {"-c", script},
                                              .working_folder = std::filesystem::current_path()});
  if (!child) throw std::runtime_error("cannot start /bin/sh: " + child.error().whole());
  auto ended = child->wait();
  if (!ended || !ended->success()) throw std::runtime_error("failed: " + script);
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

double scale_argument(int argc, char** argv) {
  // Stopping one short ignores a final "--scale" with no value after it.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--scale") return std::atof(argv[i + 1]);
  }
  return 1.0;
}

}  // namespace bench
