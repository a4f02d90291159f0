#pragma once
// What a profile chain runs: the mod loader named by its libraries, and
// whether it is plain Minecraft.

#include <optional>
#include <string_view>

#include "game/version_chain.hpp"

namespace skin_install {

// The mod loader a profile chain runs (named, in Modrinth's words, by
// loader_name).
enum class ChainLoader { kFabric, kQuilt, kNeoForge, kForge };

std::string_view loader_name(ChainLoader kind);

// The first library name, from the requested profile towards the root and in
// each profile's order, that names one of the loaders decides.
std::optional<ChainLoader> find_loader(const game::VersionChain& chain);

// One profile of Minecraft's own main class with a client download.
bool is_vanilla(const game::VersionChain& chain);

}  // namespace skin_install
