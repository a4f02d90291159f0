#include "server/jobs/launch/launch_plan.hpp"

#include "server/jobs/catalog_preparation.hpp"
#include "server/jobs/launch/launch_run.hpp"

namespace server {

namespace {

using Conditions = LaunchConditions;

constexpr bool always(const Conditions&) { return true; }
constexpr bool has_site(const Conditions& c) { return c.site; }

// The job's own first steps find the game folder, unless it is known.
constexpr bool finds(const Conditions& c, LaunchKind kind) {
  return !c.sequence_only && c.kind == kind;
}
constexpr bool finds_catalog_map(const Conditions& c) { return finds(c, LaunchKind::catalog_map); }
constexpr bool finds_active_build(const Conditions& c) { return finds(c, LaunchKind::active_build); }
constexpr bool finds_folder_map(const Conditions& c) { return finds(c, LaunchKind::folder_map); }

// Only a folder map gets its version files from the launch: a catalog map's
// install has made them, and the active build is played only without a
// managed folder.
constexpr bool needs_version(const Conditions& c) {
  return c.managed_layout && c.kind == LaunchKind::folder_map;
}
// A catalog map's install has installed the skin loader and its source list.
constexpr bool needs_skin_loader(const Conditions& c) {
  return c.site && c.kind != LaunchKind::catalog_map;
}

std::vector<std::string> catalog_preparation(const Conditions& c) {
  return preparation_plan({.managed_layout = c.managed_layout, .default_map = c.default_map});
}

// Every step of a play, in the order they run.
constexpr LaunchStep kLaunchSteps[] = {
    {"catalog_install", catalog_install_step, finds_catalog_map, catalog_preparation},
    {"world", world_step, finds_catalog_map},
    {"title", title_step, finds_catalog_map},
    {"active_build", active_build_step, finds_active_build},
    {"map_copy", map_copy_step, finds_folder_map},
    {"version", version_step, needs_version},
    {"skin_loader", skin_loader_step, needs_skin_loader},
    {"skin_loadlist", skin_loadlist_step, needs_skin_loader},
    {"textures", textures_step, has_site},
    {"start", start_step, always},
    {"running", running_step, always},
    {"game_presence", game_presence_step, always},
    {"wait", wait_step, always},
    {"idle_presence", idle_presence_step, always},
    {"final_status", final_status_step, always},
};

}  // namespace

JobPlan<LaunchRun, LaunchConditions> launch_plan(const LaunchConditions& conditions) {
  return select_steps<LaunchRun, LaunchConditions>(kLaunchSteps, conditions);
}

std::string launch_plan_text(const LaunchConditions& conditions) {
  return plan_text(launch_plan(conditions), conditions);
}

}  // namespace server
