#include "update/launcher_file.hpp"

#include "platform/file_copy.hpp"
#include "platform/process.hpp"
#include "platform/temp_folder.hpp"
#include "update/release_file.hpp"
#include "update/update_texts.hpp"

namespace update {

Status install_launcher_file(const std::filesystem::path& source,
                             const std::filesystem::path& target,
                             const std::optional<Release>& release) {
  const std::filesystem::path folder = target.parent_path();
  if (folder.empty()) return fail(std::string(text::kTargetHasNoFolder));
  // The copy takes the target's mode, so an executable launcher stays one.
  const unsigned mode = TRY(platform::file_mode(target));
  auto copy = TRY(platform::TempFile::create_in(folder, mode, ".torvish-"));
  TRY(platform::copy_file_into(source, copy));
  TRY(copy.flush());
  if (release) TRY(verify_release_file(copy.path(), *release));
  TRY(copy.commit(target));
  // The file is in place already; a folder that cannot be flushed only
  // leaves the rename to the system's own write-back.
  (void)platform::sync_folder(folder);
  return {};
}

Status relaunch_launcher(const std::filesystem::path& target,
                         const std::filesystem::path& staging_folder, bool open) {
  std::vector<std::string> arguments = {"--finish-launcher-release", staging_folder.native()};
  if (!open) arguments.emplace_back("--no-open");
  TRY(platform::ChildProcess::start({.program = target,
                                     .arguments = std::move(arguments),
                                     .working_folder = {},
                                     .output = nullptr,
                                     .inherit_standard_streams = true}));
  return {};
}

}  // namespace update
