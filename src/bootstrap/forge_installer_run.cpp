#include "bootstrap/forge_installer_run.hpp"

#include <thread>

#include "platform/open_file.hpp"
#include "platform/process.hpp"

namespace bootstrap {

namespace {

// The launcher's handle of the log is closed once the child holds its own.
Result<platform::ChildProcess> start_installer(const ForgeRun& run) {
  auto log = platform::OpenFile::create_or_truncate(run.log);
  if (!log) return std::unexpected(AppError::system(log.error()));
  auto child = platform::ChildProcess::start({
      .program = run.java,
      .arguments = {"-Djava.awt.headless=true", "-jar", run.installer_jar.string(),
                    "--installClient", run.minecraft.string()},
      .working_folder = run.installer_jar.parent_path(),
      .output = &*log,
  });
  return with_context(std::move(child), "Не удалось запустить установщик Forge.");
}

}  // namespace

Status run_forge_installer(const ForgeRun& run, const ForgeRunTimes& times) {
  platform::ChildProcess child = TRY(start_installer(run));
  const auto deadline = times.clock->monotonic_now() + times.deadline;
  for (;;) {
    const auto ended = TRY(child.try_wait());
    if (ended) {
      if (ended->success()) return {};
      return fail("Установщик Forge завершился с ошибкой. Журнал в папке minecraft/installers.");
    }
    if (times.clock->monotonic_now() >= deadline) {
      // The installer is given up on whatever killing or reaping it reports.
      (void)child.kill();
      (void)child.wait();
      return fail("Установка Forge не завершилась вовремя.");
    }
    std::this_thread::sleep_for(times.poll_interval);
  }
}

}  // namespace bootstrap
