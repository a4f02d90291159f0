#include "support/failing_file_operations.hpp"

#include <utility>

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

std::vector<FileCall> FailingFileOperations::renames_without_flush() const {
  const std::vector<FileCall> logged = calls();
  std::vector<FileCall> unflushed;
  for (std::size_t i = 0; i < logged.size(); ++i) {
    if (logged[i].kind != FileCall::Kind::rename) continue;
    const bool flushed = i + 1 < logged.size() &&
                         logged[i + 1].kind == FileCall::Kind::flush_folder &&
                         logged[i + 1].from == logged[i].to.parent_path();
    if (!flushed) unflushed.push_back(logged[i]);
  }
  return unflushed;
}

std::error_code FailingFileOperations::refusal(FileCall call) const {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  for (const Failure& failure : failures_) {
    if (failure.rule(call)) return std::make_error_code(failure.code);
  }
  return {};
}

platform::FileStatus FailingFileOperations::rename(const fs::path& from, const fs::path& to) const {
  if (auto code = refusal({FileCall::Kind::rename, from, to})) return std::unexpected(code);
  return platform::system_file_operations().rename(from, to);
}

platform::FileStatus FailingFileOperations::create_folders(const fs::path& folder) const {
  if (auto code = refusal({FileCall::Kind::create_folders, folder, {}})) {
    return std::unexpected(code);
  }
  return platform::system_file_operations().create_folders(folder);
}

platform::FileStatus FailingFileOperations::remove_tree(const fs::path& path) const {
  if (auto code = refusal({FileCall::Kind::remove_tree, path, {}})) return std::unexpected(code);
  return platform::system_file_operations().remove_tree(path);
}

platform::FileStatus FailingFileOperations::remove_file(const fs::path& path) const {
  if (auto code = refusal({FileCall::Kind::remove_file, path, {}})) return std::unexpected(code);
  return platform::system_file_operations().remove_file(path);
}

platform::FileStatus FailingFileOperations::flush_folder(const fs::path& folder) const {
  if (auto code = refusal({FileCall::Kind::flush_folder, folder, {}})) return std::unexpected(code);
  return platform::system_file_operations().flush_folder(folder);
}

}  // namespace test_support
