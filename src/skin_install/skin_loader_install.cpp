/*
 * Decides what a profile needs to show skins, carries it out and returns the profile id to launch.
 * ensure_skin_loader first gathers GameFacts from the version chain and the game folder, then
 * takes one of four ways: leave an unsupported profile alone, give way to the player's own jar,
 * reuse an intact install, or run install_road. The receipt links one call to the next: it records
 * the selection, the runtime and the jar's digest, and that digest is what permits deleting a jar
 * later.
 */
#include "skin_install/skin_loader_install.hpp"

#include <optional>

#include "game/version_chain.hpp"
#include "skin_install/loader_kind.hpp"
#include "skin_install/modrinth_hosts.hpp"
#include "skin_install/own_jars.hpp"
#include "skin_install/receipt.hpp"
#include "skin_install/release_lookup.hpp"
#include "skin_install/runtime_profile.hpp"
#include "skin_install/skin_texts.hpp"
#include "skin_install/verified_download.hpp"
#include "storage/json_store.hpp"

namespace skin_install {

namespace {

namespace fs = std::filesystem;

// What one call works out before it decides.
struct GameFacts {
  // Empty for plain Minecraft as well as for a loader that is not supported; `vanilla` tells the
  // two apart.
  std::optional<LoaderKind> loader;
  bool vanilla = false;
  std::string minecraft_version;  // the root profile's id
  std::optional<Receipt> receipt;
  // Set from the receipt's digest before the foreign-jar search, which depends on it, and reused
  // later as the permission to delete the second jar.
  bool second_name_own = false;
  bool foreign_jar = false;
};

struct Paths {
  fs::path minecraft;
  fs::path receipt;
  fs::path own_jar;
  fs::path second_jar;
};

Paths paths_of(const fs::path& minecraft, const fs::path& game_folder) {
  const fs::path mods = game_folder / "mods";
  return {.minecraft = minecraft,
          .receipt = game_folder / kReceiptFileName,
          .own_jar = mods / kOwnJarName,
          .second_jar = mods / kSecondOwnJarName};
}

// The receipt, whether the second name is own and the foreign-jar search, in
// this order: an unreadable receipt stops the call before `mods` is listed.
Status read_game_folder(const Paths& paths, GameFacts& facts) {
  facts.receipt = TRY(storage::load_json_file<std::optional<Receipt>>(paths.receipt));
  facts.second_name_own = TRY(matches_receipt(paths.second_jar, facts.receipt));
  const auto foreign = [own = facts.second_name_own](const fs::path& folder,
                                                     const platform::FolderEntry& entry) {
    return is_foreign_skin_loader_jar(folder, entry, own);
  };
  facts.foreign_jar = cloud::first_folder_entry(paths.own_jar.parent_path(), foreign).has_value();
  return {};
}

// One client serves every request of a call.
cloud::HttpClient http_client(const SkinLoaderConfig& config) {
  return cloud::http_agent_with_timeout(config.timeout_seconds, config.agent);
}

Result<std::string> install_fabric(const cloud::HttpClient& client, const Paths& paths,
                                   const GameFacts& facts, const SkinLoaderConfig& config) {
  return with_context(install_fabric_loader(client, paths.minecraft, facts.minecraft_version,
                                            std::nullopt, config.fabric),
                      std::string(texts::kFabricFailed));
}

bool is_acceptable_file(const ChosenFile& file) {
  // The size is what Modrinth declared. Zero is refused, and the upper bound is 32 MiB (33554432
  // bytes) inclusive, the same cap the download applies.
  return is_skin_loader_file_url(file.url) && file.size >= 1 && file.size <= kMaxVerifiedFileBytes;
}

// The earlier install still stands: same selection, its runtime launchable
// and the own jar as recorded.
Result<bool> install_intact(const Paths& paths, const GameFacts& facts,
                            std::string_view selection) {
  // A receipt for another profile does not count, even if its jar is still in place: the other
  // profile may need a different loader or Minecraft version.
  if (!facts.receipt || facts.receipt->selection != selection) return false;
  // For plain Minecraft the recorded runtime is the generated Fabric profile rather than the
  // selection, so the runtime is the one to check.
  if (!runtime_profile_intact(paths.minecraft, facts.receipt->runtime)) return false;
  return matches_receipt(paths.own_jar, facts.receipt);
}

// Looks the jar up, places it and writes the receipt last.
Result<std::string> install_road(const Paths& paths, const GameFacts& facts,
                                 std::string_view selection, const SkinLoaderConfig& config) {
  const cloud::HttpClient client = http_client(config);
  // Plain Minecraft has no loader of its own, so the jar is looked up for Fabric, the loader it is
  // about to get.
  const std::string_view loader = loader_name(facts.loader.value_or(LoaderKind::kFabric));
  const auto chosen = TRY(find_skin_loader_file(client, loader, facts.minecraft_version));
  if (!chosen) {
    // No compatible jar is a normal outcome: the earlier own jar goes and the selection is
    // launched as it is. The receipt file stays, but with its jar gone install_intact gives false,
    // so the next call looks again.
    TRY(remove_own_jar(paths.own_jar, facts.receipt));
    return std::string(selection);
  }
  // The id that will be launched, recorded in the receipt and returned: the new Fabric profile for
  // plain Minecraft, otherwise the selection itself.
  std::string runtime =
      facts.vanilla ? TRY(install_fabric(client, paths, facts, config)) : std::string(selection);
  if (!is_acceptable_file(*chosen)) return fail(std::string(texts::kBadReleaseFile));
  TRY_CONTEXT(std::string(texts::kInstallFailed),
              download_verified(client, chosen->url, paths.own_jar, chosen->sha512, chosen->size));
  // The older jar goes only after the new one is in place, so a failed download leaves it there.
  if (facts.second_name_own) TRY(delete_file(paths.second_jar));
  // Written last, so that a receipt never names a jar that was not placed. If saving fails, the
  // next call sees no intact install, and when the same file is chosen again download_verified
  // finds it in place and only the receipt is still to be written.
  TRY(storage::save_json_file(paths.receipt, std::optional<Receipt>(Receipt{
                                                 .selection = std::string(selection),
                                                 .runtime = runtime,
                                                 .sha512 = chosen->sha512,
                                             })));
  return runtime;
}

}  // namespace

Result<std::string> ensure_skin_loader(const fs::path& minecraft, const fs::path& game_folder,
                                       std::string_view selection, const SkinLoaderConfig& config) {
  const game::VersionChain chain = TRY(game::load_version_chain(minecraft, selection));
  if (chain.empty()) return fail(std::string(texts::kEmptyProfile));
  GameFacts facts{.loader = find_loader(chain),
                  .vanilla = is_vanilla(chain),
                  .minecraft_version = chain.front().id,
                  .receipt = std::nullopt,
                  .second_name_own = false,
                  .foreign_jar = false};
  // Neither a supported loader nor plain Minecraft: the profile is returned before the game folder
  // is read or changed.
  if (!facts.loader && !facts.vanilla) return std::string(selection);

  const Paths paths = paths_of(minecraft, game_folder);
  TRY(read_game_folder(paths, facts));

  // The player's copy takes precedence, and the profile already has a loader to run it. The
  // launcher's jars are removed so that two copies are not loaded together.
  if (facts.foreign_jar && facts.loader) {
    TRY(remove_own_jar(paths.own_jar, facts.receipt));
    if (facts.second_name_own) TRY(delete_file(paths.second_jar));
    return std::string(selection);
  }
  // Only plain Minecraft gets here. The player's jar still needs a loader, so Fabric is installed,
  // but no jar is looked up and no receipt is written.
  if (facts.foreign_jar) {
    const cloud::HttpClient client = http_client(config);
    std::string fabric = TRY(install_fabric(client, paths, facts, config));
    TRY(remove_own_jar(paths.own_jar, facts.receipt));
    return fabric;
  }
  // True only when a receipt exists, which is why it can be dereferenced here without a test.
  if (TRY(install_intact(paths, facts, selection))) return facts.receipt->runtime;
  return install_road(paths, facts, selection, config);
}

}  // namespace skin_install
