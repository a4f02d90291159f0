#pragma once
// The system's file operations, except for the calls a test chooses to fail
// (as a Windows system fails a rename while the game holds a file open).
// Every call is logged, failed or not.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_operations.hpp"

namespace test_support {

struct FileCall {
  enum class Kind { rename, create_folders, remove_tree, remove_file, flush_folder };
  Kind kind;
  std::filesystem::path from;  // the only path, or a rename's source
  std::filesystem::path to;    // a rename's target, else empty
  bool failed = false;         // refused by a rule or by the system
};

class FailingFileOperations final : public platform::FileOperations {
 public:
  using Rule = std::function<bool(const FileCall&)>;

  // Calls matching `rule` fail with `code` from now on.
  void fail_when(Rule rule, std::errc code = std::errc::device_or_resource_busy);
  // Every call succeeds again.
  void clear_failures();

  // Rules for the usual choices: a rename from, or to, an exact path, or one
  // whose source's or target's last name is `name` (for random staging names).
  static Rule rename_from(std::filesystem::path from);
  static Rule rename_to(std::filesystem::path to);
  static Rule rename_from_named(std::string name);
  static Rule rename_to_named(std::string name);
  static Rule of_kind(FileCall::Kind kind);

  std::vector<FileCall> calls() const;
  // The renames done whose next call is not a flush of the folder renamed into.
  std::vector<FileCall> renames_without_flush() const;

  // What a call refused with the default code reads as: its (first) path,
  // then the system's text.
  static std::string refused_text(const std::filesystem::path& path);

  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) const override;
  Status create_folders(const std::filesystem::path& folder) const override;
  Status remove_tree(const std::filesystem::path& path) const override;
  Status remove_file(const std::filesystem::path& path) const override;
  Status flush_folder(const std::filesystem::path& folder) const override;

 private:
  // Logs the call and runs `operation` unless a rule refuses it, with an
  // error as the system's operations give it: naming the call's (first)
  // path. The log keeps whether it failed.
  Status logged(FileCall call, const std::function<Status()>& operation) const;

  struct Failure {
    Rule rule;
    std::errc code;
  };
  mutable std::mutex mutex_;
  std::vector<Failure> failures_;
  mutable std::vector<FileCall> calls_;
};

}  // namespace test_support
