#include "server/jobs/launch/launch_plan.hpp"

namespace server {

std::string_view launch_step_name(LaunchStep step) {
  switch (step) {
    case LaunchStep::version: return "version";
    case LaunchStep::skin_loader: return "skin_loader";
    case LaunchStep::textures: return "textures";
    case LaunchStep::start: return "start";
    case LaunchStep::running: return "running";
    case LaunchStep::game_presence: return "game_presence";
    case LaunchStep::wait: return "wait";
    case LaunchStep::idle_presence: return "idle_presence";
    case LaunchStep::final_status: return "final_status";
  }
  return "?";
}

std::vector<LaunchStep> launch_steps(const LaunchConditions& conditions) {
  std::vector<LaunchStep> steps;
  const bool prepared = conditions.kind == LaunchKind::catalog_map;
  if (conditions.managed_layout && conditions.kind == LaunchKind::folder_map) {
    steps.push_back(LaunchStep::version);
  }
  if (conditions.site && !prepared) steps.push_back(LaunchStep::skin_loader);
  if (conditions.site) steps.push_back(LaunchStep::textures);
  for (LaunchStep step : {LaunchStep::start, LaunchStep::running, LaunchStep::game_presence,
                          LaunchStep::wait, LaunchStep::idle_presence, LaunchStep::final_status}) {
    steps.push_back(step);
  }
  return steps;
}

}  // namespace server
