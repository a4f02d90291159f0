#pragma once
// A job read as one list: a table of named steps in the order they run,
// each row the step's name, its function and when it belongs to a run. The
// plan of one run is the rows that belong, and the plan is what runs, so the
// list a reader sees cannot drift from what the job does.

#include <fmt/format.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"
#include "server/jobs/job_starter.hpp"

namespace server {

template <class Run, class Conditions>
struct JobStep {
  std::string_view name;
  Status (*function)(Run& run);
  bool (*belongs)(const Conditions& conditions);
  // The names of the steps this one runs inside it, for a step that runs the
  // plan of another job.
  std::vector<std::string> (*inner)(const Conditions& conditions) = nullptr;
};

template <class Run, class Conditions>
using JobPlan = std::vector<const JobStep<Run, Conditions>*>;

// The rows of `table` that belong to a run under `conditions`, in order.
template <class Run, class Conditions>
JobPlan<Run, Conditions> select_steps(std::span<const JobStep<Run, Conditions>> table,
                                      const Conditions& conditions) {
  JobPlan<Run, Conditions> plan;
  for (const auto& step : table) {
    if (step.belongs(conditions)) plan.push_back(&step);
  }
  return plan;
}

// Runs the plan in order and stops at the first step that fails.
template <class Run, class Conditions>
Status run_plan(const JobPlan<Run, Conditions>& plan, Run& run) {
  for (const auto* step : plan) TRY(step->function(run));
  return {};
}

// The plan as a reader sees it: "a b[c d] e", where b runs c and d inside it.
template <class Run, class Conditions>
std::string plan_text(const JobPlan<Run, Conditions>& plan, const Conditions& conditions) {
  std::string text;
  for (const auto* step : plan) {
    if (!text.empty()) text += ' ';
    text += step->name;
    if (step->inner) text += fmt::format("[{}]", fmt::join(step->inner(conditions), " "));
  }
  return text;
}

// The names of a plan's steps.
template <class Run, class Conditions>
std::vector<std::string> plan_names(const JobPlan<Run, Conditions>& plan) {
  std::vector<std::string> names;
  for (const auto* step : plan) names.emplace_back(step->name);
  return names;
}

// What an earlier step (or the job's request) left for a later step. Its
// absence is a fault of the launcher's plan, reported as one rather than
// assumed away.
template <class T>
Result<T*> earlier_result(std::optional<T>& value, std::string_view what) {
  if (!value) {
    return std::unexpected(
        AppError::message(fmt::format("{} is missing", what)).context(kJobFailedText));
  }
  return &*value;
}

}  // namespace server
