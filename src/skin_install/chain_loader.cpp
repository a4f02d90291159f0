/*
 * Reads a profile chain's JSON to tell which mod loader it starts, or that it is plain Minecraft.
 * The loader search matches library names against a prefix table, while the vanilla test looks at
 * the main class and the client download instead.
 */
#include "skin_install/chain_loader.hpp"

#include <array>
#include <string>
#include <utility>

#include "game/profile_members.hpp"

namespace skin_install {

namespace {

// The closing colon ends the artifact name, so a longer name such as "fabric-loader-extra" does
// not match. Forge has two entries because either library marks it.
constexpr std::array<std::pair<std::string_view, ChainLoader>, 5> kLoaderPrefixes = {{
    {"net.fabricmc:fabric-loader:", ChainLoader::kFabric},
    {"org.quiltmc:quilt-loader:", ChainLoader::kQuilt},
    {"net.neoforged:neoforge:", ChainLoader::kNeoForge},
    {"net.minecraftforge:forge:", ChainLoader::kForge},
    {"net.minecraftforge:fmlloader:", ChainLoader::kForge},
}};

std::optional<ChainLoader> loader_of_library(const std::string& name) {
  for (const auto& [prefix, kind] : kLoaderPrefixes) {
    if (name.starts_with(prefix)) return kind;
  }
  return std::nullopt;
}

}  // namespace

std::string_view loader_name(ChainLoader kind) {
  switch (kind) {
    case ChainLoader::kFabric: return "fabric";
    case ChainLoader::kQuilt: return "quilt";
    case ChainLoader::kNeoForge: return "neoforge";
    case ChainLoader::kForge: return "forge";
  }
  std::unreachable();
}

std::optional<ChainLoader> find_loader(const game::VersionChain& chain) {
  // The requested profile is last in the chain, so walking backwards lets its libraries decide
  // before those of its parents.
  for (auto profile = chain.rbegin(); profile != chain.rend(); ++profile) {
    const storage::JsonValue* libraries = game::member_at(profile->document, {"libraries"});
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
  // A profile that inherits from another makes a chain of two or more and is not vanilla.
  if (chain.size() != 1) return false;
  const storage::JsonValue& document = chain.front().document;
  const std::string* main_class = game::text_at(document, {"mainClass"});
  const storage::JsonValue* client = game::member_at(document, {"downloads", "client"});
  return main_class != nullptr && *main_class == "net.minecraft.client.main.Main" &&
         client != nullptr && client->is_object();
}

}  // namespace skin_install
