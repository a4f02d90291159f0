/*
 * Prepares an unpacked or existing instance for launch by running a table of steps over one shared
 * `PreparationRun`. The conditions pick the steps, and the same selection serves both the plan's
 * names and the real run. `check_description` fills the record and a first profile, the version
 * and skin steps each replace that profile, and the last value is what the caller launches. The
 * table's order therefore matters: later steps read what earlier ones left in the run.
 */
#include "server/jobs/catalog_preparation.hpp"

#include <array>
#include <optional>

#include "pack/game_folder.hpp"
#include "pack/installed.hpp"
#include "pack/instance_folders.hpp"
#include "platform/system.hpp"
#include "server/jobs/activity_reporter.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "server/jobs/default_map.hpp"
#include "server/jobs/job_steps.hpp"
#include "server/jobs/key_value_file.hpp"
#include "server/state/activity_setters.hpp"
#include "storage/json_store.hpp"

namespace server {

namespace fs = std::filesystem;
namespace texts = catalog_texts;

namespace {

// The pack file names in these two tables are spelled again in the check of
// `apply_default_settings`; change them together.
constexpr std::array kOptions{
    KeyValue{"renderDistance", "32"},
    KeyValue{"fov", "0.5"},
    KeyValue{"resourcePacks", R"(["mod_resources","vanilla","file/Excalibur_V1.20.zip"])"},
};
constexpr std::array kShaderOptions{
    KeyValue{"shaderPack", "ComplementaryReimagined_r5.3.zip"},
    KeyValue{"enableShaders", "true"},
};

// One preparation in progress, as its steps see it.
struct PreparationRun {
  // Held by reference, so the context must outlive the run.
  const CatalogBuildContext& context;
  fs::path instance;
  fs::path game_dir;
  std::optional<pack::Installed> record = std::nullopt;  // the checked description
  std::string profile = {};                              // replaced by the version and skin steps
};

// An empty marker file, created or emptied.
Status write_marker(const fs::path& path) { return storage::save_file_atomically(path, ""); }

// The instance's description must name the published digest, with the game
// folder beside it. Without a managed folder its version is the profile.
Status check_description(PreparationRun& run) {
  auto record = TRY(storage::load_json_file<std::optional<pack::Installed>>(
      run.instance / pack::kInstalledFileName));
  if (!record) return fail(texts::kNoDescription);
  // The digests are compared exactly, letter case included.
  if (record->id != run.context.sha256 || !platform::is_directory_following_links(run.game_dir)) {
    return fail(texts::kDamaged);
  }
  // Copied out before the record is moved away on the next line.
  run.profile = record->build.version;
  run.record = std::move(record);
  return {};
}

Status install_version(PreparationRun& run) {
  // The "description" step stores this record, so it has to come before this one in the table.
  const pack::Installed* record = TRY(earlier_result(run.record, "description"));
  const CatalogBuildContext& context = run.context;
  ActivityReporter reporter(context.state.activity, context.stage);
  run.profile =
      TRY(context.services.install_version(context.minecraft_dir, record->build.version, reporter));
  return {};
}

// The default map's settings, once per instance folder: both packs it names
// must be there before any option file changes.
Status apply_default_settings(PreparationRun& run) {
  const fs::path marker = run.instance / kDefaultsMarker;
  // Once the marker exists the option files are left alone, so settings changed later survive the
  // next preparation.
  if (platform::is_regular_file_following_links(marker)) return {};
  const fs::path& game = run.game_dir;
  if (!platform::is_regular_file_following_links(game / "resourcepacks" / "Excalibur_V1.20.zip") ||
      !platform::is_regular_file_following_links(game / "shaderpacks" /
                                                 "ComplementaryReimagined_r5.3.zip")) {
    return fail(texts::kMissingDefaultPacks);
  }
  TRY(update_key_value_file(game / "options.txt", ':', kOptions));
  TRY(update_key_value_file(game / "config" / "oculus.properties", '=', kShaderOptions));
  // Written last: if either update fails there is no marker, and the next preparation applies both
  // files again.
  return write_marker(marker);
}

Status install_skin_loader(PreparationRun& run) {
  const CatalogBuildContext& context = run.context;
  set_activity(context.state.activity, context.stage, texts::kPreparingSkins, 95);
  // Takes the profile left so far, either the installed version's or, without a managed folder,
  // the description's own version, and replaces it with the one returned.
  run.profile =
      TRY(context.services.install_skin_loader(context.minecraft_dir, run.game_dir, run.profile));
  return {};
}

Status sync_skin_loadlist(PreparationRun& run) {
  return run.context.services.sync_skin_loadlist(run.context.site, run.game_dir);
}

// Stands last in the table, so the marker follows the steps that change the instance.
Status write_ready_marker(PreparationRun& run) {
  return write_marker(run.instance / pack::kCatalogReadyMarker);
}

using PreparationStep = JobStep<PreparationRun, PreparationConditions>;

constexpr bool always(const PreparationConditions&) { return true; }

// For example, a map other than the default one without a managed folder gets "description",
// "skin_loader", "skin_loadlist" and "ready_marker"; both conditions together select all six.
constexpr PreparationStep kPreparationSteps[] = {
    {"description", check_description, always},
    {"version", install_version, [](const PreparationConditions& c) { return c.managed_layout; }},
    {"default_settings", apply_default_settings,
     [](const PreparationConditions& c) { return c.default_map; }},
    {"skin_loader", install_skin_loader, always},
    {"skin_loadlist", sync_skin_loadlist, always},
    {"ready_marker", write_ready_marker, always},
};

auto preparation_steps(const PreparationConditions& conditions) {
  return select_steps<PreparationRun, PreparationConditions>(kPreparationSteps, conditions);
}

}  // namespace

// Gives the names of the selected steps without running them.
std::vector<std::string> preparation_plan(const PreparationConditions& conditions) {
  return plan_names(preparation_steps(conditions));
}

// `instance` may be the final folder or a fresh copy still in staging, so steps must build
// instance paths from the run and not from the final location.
Result<std::string> finish_catalog_build(const CatalogBuildContext& context,
                                         const fs::path& instance) {
  const PreparationConditions conditions{.managed_layout = context.state.managed_dir.has_value(),
                                         .default_map = context.map_id == kDefaultMapId};
  PreparationRun run{.context = context, .instance = instance, .game_dir = pack::game_dir_of(instance)};
  TRY(run_plan(preparation_steps(conditions), run));
  // A member of a local is not moved implicitly on return, hence the explicit move.
  return std::move(run.profile);
}

}  // namespace server
