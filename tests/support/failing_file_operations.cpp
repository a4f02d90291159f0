/*
 * Puts a log and a list of refusal rules in front of the system's file operations. Each override
 * describes its call as a FileCall, wraps the real work in a closure and hands both to logged,
 * which records the call and then either runs the closure or returns an error. One mutex guards
 * the rules and the log, so calls may come from several threads.
 */
#include "support/failing_file_operations.hpp"

#include <utility>

#include "platform/file_error.hpp"

namespace test_support {

namespace fs = std::filesystem;

void FailingFileOperations::fail_when(Rule rule, std::errc code) {
  std::lock_guard lock(mutex_);
  failures_.push_back({std::move(rule), code});
}

// Leaves the log alone, so calls refused earlier still appear in calls().
void FailingFileOperations::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

// The rule owns its copy of the path. Paths are compared as written, so "a/./b" does not match
// "a/b".
FailingFileOperations::Rule FailingFileOperations::rename_from(fs::path from) {
  return [from = std::move(from)](const FileCall& call) {
    return call.kind == FileCall::Kind::rename && call.from == from;
  };
}

FailingFileOperations::Rule FailingFileOperations::rename_to(fs::path to) {
  return [to = std::move(to)](const FileCall& call) {
    return call.kind == FileCall::Kind::rename && call.to == to;
  };
}

FailingFileOperations::Rule FailingFileOperations::rename_from_named(std::string name) {
  return [name = std::move(name)](const FileCall& call) {
    return call.kind == FileCall::Kind::rename && call.from.filename() == name;
  };
}

FailingFileOperations::Rule FailingFileOperations::rename_to_named(std::string name) {
  return [name = std::move(name)](const FileCall& call) {
    return call.kind == FileCall::Kind::rename && call.to.filename() == name;
  };
}

FailingFileOperations::Rule FailingFileOperations::of_kind(FileCall::Kind kind) {
  return [kind](const FileCall& call) { return call.kind == kind; };
}

std::vector<FileCall> FailingFileOperations::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Built by the same function that logged uses for a refusal, with the default code of fail_when; a
// rule given another code produces a different text.
std::string FailingFileOperations::refused_text(const fs::path& path) {
  return platform::file_error(path, std::make_error_code(std::errc::device_or_resource_busy))
      .whole();
}

std::vector<FileCall> FailingFileOperations::renames_without_flush() const {
  const std::vector<FileCall> log = calls();
  std::vector<FileCall> unflushed;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != FileCall::Kind::rename || log[i].failed) continue;
    // Only the very next entry counts: a rename to b/y needs a flush of b straight after it. A
    // call logged in between, even by another thread, puts the rename on the list, and so does
    // being last in the log.
    const bool flushed = i + 1 < log.size() && log[i + 1].kind == FileCall::Kind::flush_folder &&
                         log[i + 1].from == log[i].to.parent_path();
    if (!flushed) unflushed.push_back(log[i]);
  }
  return unflushed;
}

Status FailingFileOperations::logged(FileCall call,
                                     const std::function<Status()>& operation) const {
  std::size_t index = 0;
  std::optional<AppError> refused;
  {
    std::lock_guard lock(mutex_);
    // An index rather than a reference, since another thread may append while the operation runs
    // and make the vector move its elements.
    index = calls_.size();
    calls_.push_back(call);
    for (const Failure& failure : failures_) {
      // Rules run with the mutex held, so a rule must not call back into this object. The first
      // match in the order of adding decides the code.
      if (failure.rule(call)) {
        refused = platform::file_error(call.from, std::make_error_code(failure.code));
        break;
      }
    }
  }
  // A refused call never reaches the disk. The operation runs without the mutex, so a slow one
  // does not block other threads; until it ends, its log entry still reads as not failed.
  Status result = refused ? Status(std::unexpected(std::move(*refused))) : operation();
  std::lock_guard lock(mutex_);
  calls_[index].failed = !result;
  return result;
}

Status FailingFileOperations::rename(const fs::path& from, const fs::path& to) const {
  return logged({FileCall::Kind::rename, from, to},
                [&] { return platform::system_file_operations().rename(from, to); });
}

Status FailingFileOperations::create_folders(const fs::path& folder) const {
  return logged({FileCall::Kind::create_folders, folder, {}},
                [&] { return platform::system_file_operations().create_folders(folder); });
}

Status FailingFileOperations::remove_tree(const fs::path& path) const {
  return logged({FileCall::Kind::remove_tree, path, {}},
                [&] { return platform::system_file_operations().remove_tree(path); });
}

Status FailingFileOperations::remove_file(const fs::path& path) const {
  return logged({FileCall::Kind::remove_file, path, {}},
                [&] { return platform::system_file_operations().remove_file(path); });
}

Status FailingFileOperations::flush_folder(const fs::path& folder) const {
  return logged({FileCall::Kind::flush_folder, folder, {}},
                [&] { return platform::system_file_operations().flush_folder(folder); });
}

}  // namespace test_support
