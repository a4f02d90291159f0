#include "server/jobs/catalog_preparation.hpp"

#include <array>

#include "bootstrap/version_install.hpp"
#include "cloud/skin_loadlist.hpp"
#include "pack/installed.hpp"
#include "pack/instance_folders.hpp"
#include "platform/system.hpp"
#include "server/jobs/activity_reporter.hpp"
#include "server/jobs/catalog_texts.hpp"
#include "server/jobs/key_value_file.hpp"
#include "server/state/activity_setters.hpp"
#include "skin_install/skin_loader_install.hpp"
#include "storage/json_store.hpp"

namespace server {

namespace fs = std::filesystem;
namespace texts = catalog_texts;

namespace {

constexpr std::array kOptions{
    KeyValue{"renderDistance", "32"},
    KeyValue{"fov", "0.5"},
    KeyValue{"resourcePacks", R"(["mod_resources","vanilla","file/Excalibur_V1.20.zip"])"},
};
constexpr std::array kShaderOptions{
    KeyValue{"shaderPack", "ComplementaryReimagined_r5.3.zip"},
    KeyValue{"enableShaders", "true"},
};

// An empty marker file, created or emptied.
Status write_marker(const fs::path& path) { return storage::save_file_atomically(path, ""); }

// The instance's description, which must name the published digest, with
// the game folder beside it.
Result<pack::Installed> checked_description(const fs::path& instance, std::string_view sha256) {
  const auto record = TRY(storage::load_json_file<std::optional<pack::Installed>>(
      instance / pack::kInstalledFileName));
  if (!record) return fail(texts::kNoDescription);
  if (record->id != sha256 || !platform::is_directory_following_links(instance / "game")) {
    return fail(texts::kDamaged);
  }
  return *record;
}

Result<std::string> launch_profile(const CatalogBuildContext& context,
                                   const pack::Installed& record) {
  if (!context.state.managed_dir) return record.build.version;
  ActivityReporter reporter(context.state.activity, context.stage);
  return bootstrap::ensure_version_installed(context.minecraft_dir, record.build.version, reporter,
                                             context.state.jobs.versions);
}

// The default map's settings, once per instance folder: both packs it names
// must be there before any option file changes.
Status apply_default_settings(const fs::path& instance) {
  const fs::path marker = instance / kDefaultsMarker;
  if (platform::is_regular_file_following_links(marker)) return {};
  const fs::path game = instance / "game";
  if (!platform::is_regular_file_following_links(game / "resourcepacks" / "Excalibur_V1.20.zip") ||
      !platform::is_regular_file_following_links(game / "shaderpacks" /
                                                 "ComplementaryReimagined_r5.3.zip")) {
    return fail(texts::kMissingDefaultPacks);
  }
  TRY(update_key_value_file(game / "options.txt", ':', kOptions));
  TRY(update_key_value_file(game / "config" / "oculus.properties", '=', kShaderOptions));
  return write_marker(marker);
}

}  // namespace

Result<std::string> finish_catalog_build(const CatalogBuildContext& context,
                                         const fs::path& instance) {
  const pack::Installed record = TRY(checked_description(instance, context.sha256));
  std::string profile = TRY(launch_profile(context, record));
  if (context.map_id == kDefaultMapId) TRY(apply_default_settings(instance));

  set_activity(context.state.activity, context.stage, texts::kPreparingSkins, 95);
  const fs::path game = instance / "game";
  profile = TRY(skin_install::ensure_skin_loader(context.minecraft_dir, game, profile,
                                                 context.state.jobs.skin_loader));
  TRY(cloud::sync_skin_loadlist(context.site, game));
  TRY(write_marker(instance / pack::kCatalogReadyMarker));
  return profile;
}

}  // namespace server
