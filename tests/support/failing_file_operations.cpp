#include "support/failing_file_operations.hpp"

#include <utility>

#include "platform/file_error.hpp"

namespace test_support {

namespace fs = std::filesystem;

void FailingFileOperations::fail_when(Rule rule, std::errc code) {
  std::lock_guard lock(mutex_);
  failures_.push_back({std::move(rule), code});
}

void FailingFileOperations::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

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

std::string FailingFileOperations::refused_text(const fs::path& path) {
  return platform::file_error(path, std::make_error_code(std::errc::device_or_resource_busy))
      .whole();
}

std::optional<AppError> FailingFileOperations::refusal(FileCall call) const {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  for (const Failure& failure : failures_) {
    if (failure.rule(call))
      return platform::file_error(call.from, std::make_error_code(failure.code));
  }
  return std::nullopt;
}

Status FailingFileOperations::rename(const fs::path& from, const fs::path& to) const {
  if (auto error = refusal({FileCall::Kind::rename, from, to})) return std::unexpected(*error);
  return platform::system_file_operations().rename(from, to);
}

Status FailingFileOperations::create_folders(const fs::path& folder) const {
  if (auto error = refusal({FileCall::Kind::create_folders, folder, {}})) {
    return std::unexpected(*error);
  }
  return platform::system_file_operations().create_folders(folder);
}

Status FailingFileOperations::remove_tree(const fs::path& path) const {
  if (auto error = refusal({FileCall::Kind::remove_tree, path, {}})) return std::unexpected(*error);
  return platform::system_file_operations().remove_tree(path);
}

Status FailingFileOperations::remove_file(const fs::path& path) const {
  if (auto error = refusal({FileCall::Kind::remove_file, path, {}})) return std::unexpected(*error);
  return platform::system_file_operations().remove_file(path);
}

}  // namespace test_support
