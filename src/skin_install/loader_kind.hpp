#pragma once
// What a profile chain runs: the mod loader named by its libraries, and
// whether it is plain Minecraft.

#include <optional>
#include <string_view>

#include "game/version_chain.hpp"

namespace skin_install {

// The loader names, also the names Modrinth knows them by.
enum class LoaderKind { kFabric, kQuilt, kNeoForge, kForge };

std::string_view loader_name(LoaderKind kind);

// The first library name, from the requested profile towards the root and in
// each profile's order, that names one of the loaders decides.
std::optional<LoaderKind> find_loader(const game::VersionChain& chain);

// One profile of Minecraft's own main class with a client download.
bool is_vanilla(const game::VersionChain& chain);

}  // namespace skin_install
