// The real launcher at rest on a virtual screen, against the fake site: the
// CPU share of its web process while nobody touches the page, on the sign-in
// gate (the baseline: the page makes no requests there) and, signed in, on
// each view of the page, which polls the status every 1.5 s; the web
// process's CPU time spent on each change of view (the switch and its
// settling); then the memory of the launcher process and of its web and
// network processes: resident, proportional (PSS) and private (USS) at rest,
// and the peak resident.
//
//   launcher_at_rest_bench [--seconds S]   (S seconds measured on each view; 20 by default)

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "main/launcher_program.hpp"
#include "storage/json.hpp"
#include "support/fake_site.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kNickname = "Steve_07";
constexpr const char* kPassword = "secret-123";
// A view's first moments (the catalog's and the profile's loads, their
// pictures) are not rest; the measurement starts after them.
constexpr std::chrono::seconds kSettle{3};

// What /proc tells of one process.
struct ProcessFigures {
  int pid = 0;
  std::string name;
  int parent = 0;
  double cpu_seconds = 0;  // user and system time so far
};

std::optional<ProcessFigures> read_process(int pid) {
  std::ifstream file(fmt::format("/proc/{}/stat", pid));
  std::string text((std::istreambuf_iterator<char>(file)), {});
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return std::nullopt;
  ProcessFigures figures{.pid = pid, .name = text.substr(open + 1, close - open - 1)};
  std::istringstream fields(text.substr(close + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  // After the name: state, parent, ... user time (the 12th), system time (the 13th).
  if (values.size() < 13) return std::nullopt;
  figures.parent = std::stoi(values[1]);
  const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
  figures.cpu_seconds = (std::stod(values[11]) + std::stod(values[12])) / ticks;
  return figures;
}

// The value of the "Name:   N kB" line of a /proc file, in MB (0 when missing).
double kilobyte_field_mb(const std::string& path, std::string_view name) {
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':') {
      return std::stod(line.substr(name.size() + 1)) / 1024.0;
    }
  }
  return 0;
}

// A process's memory at this moment and its peak. PSS shares each shared
// page among the processes that map it; USS counts only the pages no other
// process maps, what ending the process would give back.
struct MemoryFigures {
  double rss_mb = 0;
  double pss_mb = 0;
  double uss_mb = 0;
  double peak_rss_mb = 0;
};

MemoryFigures memory_of(int pid) {
  const std::string rollup = fmt::format("/proc/{}/smaps_rollup", pid);
  return {.rss_mb = kilobyte_field_mb(rollup, "Rss"),
          .pss_mb = kilobyte_field_mb(rollup, "Pss"),
          .uss_mb = kilobyte_field_mb(rollup, "Private_Clean") +
                    kilobyte_field_mb(rollup, "Private_Dirty"),
          .peak_rss_mb = kilobyte_field_mb(fmt::format("/proc/{}/status", pid), "VmHWM")};
}

// The launcher's child process whose name begins with `name`.
std::optional<ProcessFigures> child_named(int parent, std::string_view name) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    auto figures = read_process(std::stoi(pid));
    if (figures && figures->parent == parent && figures->name.starts_with(name)) return figures;
  }
  return std::nullopt;
}

double cpu_of(int pid) {
  const auto figures = read_process(pid);
  return figures ? figures->cpu_seconds : 0;
}

[[noreturn]] void give_up(const std::string& why, const main_test::LauncherHome& home) {
  fmt::print(stderr, "{}\n{}\n", why, home.output());
  std::exit(1);
}

storage::JsonValue catalog_map(std::string id, std::string name, std::string version, char digest) {
  return {{"id", std::move(id)},
          {"name", std::move(name)},
          {"category", "adventure"},
          {"version", std::move(version)},
          {"sha256", std::string(64, digest)}};
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 20;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--seconds") seconds = std::max(1, std::atoi(argv[i + 1]));
  }
  const std::chrono::seconds measured{seconds};

  test_support::FakeSite site;
  site.add_account(kNickname, "steve@example.com", kPassword);
  site.set_skin(test_support::FakeSite::png("skin"));
  for (const auto& map : {catalog_map("orchid", "Орхидея", "1.20.1-forge-47.2.0", 'a'),
                          catalog_map("garden-keeper", "Хранитель сада", "1.20.1", 'b'),
                          catalog_map("river-keeper", "Хранитель реки", "1.19.2", 'c')}) {
    site.add_map(map, {{"sha256", map.at("sha256")}, {"bytes", 1024}, {"revision", 1}});
  }

  const std::vector<std::string> views = {"home", "maps", "settings", "profile"};
  const auto dwell = kSettle + measured + std::chrono::seconds(2);
  main_test::LauncherHome home(main_test::free_local_port(), /*display=*/true);
  home.use_site(site);
  home.set_page_script(main_test::page_driver(
      kNickname, kPassword, views,
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(dwell).count())));
  platform::ChildProcess launcher = home.start(main_test::test_build_program(), {});

  std::vector<std::string> steps = {"sign-in"};
  steps.insert(steps.end(), views.begin(), views.end());
  struct StepFigures {
    std::string step;
    double share = 0;          // of one core, at rest on the view
    double change_seconds = 0; // CPU time from the previous view's rest to this one's
  };
  std::vector<StepFigures> figures;
  std::optional<ProcessFigures> web;
  double rest_ended = 0;
  for (const auto& step : steps) {
    if (!main_test::wait_for_step(site, "view:" + step, 120)) {
      give_up("the page never showed " + step, home);
    }
    std::this_thread::sleep_for(kSettle);
    if (!web) web = child_named(launcher.id(), "WebKitWebProces");
    if (!web) give_up("the launcher has no web process", home);
    const double before = cpu_of(web->pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(measured);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    figures.push_back({.step = step,
                       .share = (cpu_of(web->pid) - before) / wall * 100.0,
                       .change_seconds = before - rest_ended});
    rest_ended = cpu_of(web->pid);
  }

  const auto network = child_named(launcher.id(), "WebKitNetworkPr");
  fmt::print("the launcher at rest, signed in, {} s on each view\n", seconds);
  fmt::print("  web process CPU, share of one core (a quiet page stays under 3 %), and\n");
  fmt::print("  against the sign-in gate, where the page makes no requests:\n");
  const double gate = std::max(figures.front().share, 0.01);
  for (const auto& step : figures) {
    fmt::print("    {:<10} {:6.2f} %   {:6.2f}x\n", step.step, step.share, step.share / gate);
  }
  fmt::print("  web process CPU seconds per change of view (the first: the page's load;\n");
  fmt::print("  home: the sign-in and the shell's entry):\n");
  for (const auto& step : figures) {
    fmt::print("    {:<10} {:6.2f} s\n", step.step, step.change_seconds);
  }
  fmt::print("  memory at rest, MB: resident, proportional (PSS), private (USS); peak resident:\n");
  const std::pair<const char*, int> processes[] = {
      {"launcher", launcher.id()}, {"web", web->pid}, {"network", network ? network->pid : 0}};
  for (const auto& [name, pid] : processes) {
    const MemoryFigures memory = pid != 0 ? memory_of(pid) : MemoryFigures{};
    fmt::print("    {:<10} RSS {:7.1f}   PSS {:7.1f}   USS {:7.1f}   peak RSS {:7.1f}\n", name,
               memory.rss_mb, memory.pss_mb, memory.uss_mb, memory.peak_rss_mb);
  }

  (void)launcher.kill();
  (void)launcher.wait();
  return 0;
}
