/*
 * Answers two separate questions about a profile chain. The loader is found by comparing library
 * names with known Maven prefixes, profile by profile, and the first match ends the search; plain
 * Minecraft is recognised by chain length, main class and client download, without a look at the
 * libraries.
 */
#include "skin_install/loader_kind.hpp"

#include <array>
#include <string>
#include <utility>

#include "game/profile_members.hpp"

namespace skin_install {

namespace {

// Each prefix covers group and artifact up to the version: "net.fabricmc:fabric-loader:0.16.0"
// matches, "net.fabricmc:intermediary:1.21" does not.
constexpr std::array<std::pair<std::string_view, LoaderKind>, 5> kLoaderPrefixes = {{
    {"net.fabricmc:fabric-loader:", LoaderKind::kFabric},
    {"org.quiltmc:quilt-loader:", LoaderKind::kQuilt},
    {"net.neoforged:neoforge:", LoaderKind::kNeoForge},
    {"net.minecraftforge:forge:", LoaderKind::kForge},
    {"net.minecraftforge:fmlloader:", LoaderKind::kForge},
}};

std::optional<LoaderKind> loader_of_library(const std::string& name) {
  for (const auto& [prefix, kind] : kLoaderPrefixes) {
    if (name.starts_with(prefix)) return kind;
  }
  return std::nullopt;
}

}  // namespace

std::string_view loader_name(LoaderKind kind) {
  switch (kind) {
    case LoaderKind::kFabric: return "fabric";
    case LoaderKind::kQuilt: return "quilt";
    case LoaderKind::kNeoForge: return "neoforge";
    case LoaderKind::kForge: return "forge";
  }
  // The switch returns for all four kinds, so a new kind needs its own case: reaching this point
  // is undefined behaviour.
  std::unreachable();
}

std::optional<LoaderKind> find_loader(const game::VersionChain& chain) {
  for (auto profile = chain.rbegin(); profile != chain.rend(); ++profile) {
    const storage::JsonValue* libraries = game::member_at(profile->document, {"libraries"});
    // A profile without a library list is passed over, and the search goes on with its parent.
    if (libraries == nullptr || !libraries->is_array()) continue;
    for (const auto& library : *libraries) {
      const std::string* name = game::text_at(library, {"name"});
      if (name == nullptr) continue;
      if (auto kind = loader_of_library(*name)) return kind;
    }
  }
  return std::nullopt;
}

bool is_vanilla(const game::VersionChain& chain) {
  if (chain.size() != 1) return false;
  const storage::JsonValue& document = chain.front().document;
  const std::string* main_class = game::text_at(document, {"mainClass"});
  const storage::JsonValue* client = game::member_at(document, {"downloads", "client"});
  return main_class != nullptr && *main_class == "net.minecraft.client.main.Main" &&
         client != nullptr && client->is_object();
}

}  // namespace skin_install
