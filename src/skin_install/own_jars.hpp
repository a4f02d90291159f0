#pragma once
// The launcher's own CustomSkinLoader jars in a game's `mods` folder, told
// apart from a copy the player put there, and their removal. A jar counts as
// the launcher's only while its SHA-512 equals the receipt's.

#include <filesystem>
#include <optional>
#include <string_view>

#include "cloud/skin_loader_jar.hpp"
#include "platform/app_error.hpp"
#include "skin_install/receipt.hpp"

namespace skin_install {

// The name the launcher installs its jar under.
inline constexpr std::string_view kOwnJarName = "TorvishSkins-CustomSkinLoader.jar";
// An older name of the launcher's jar, own only while it matches the receipt.
inline constexpr std::string_view kSecondOwnJarName = "Torvish-CustomSkinLoader.jar";

// A CustomSkinLoader jar other than the launcher's own (names compared in
// ASCII lower case): the second name is foreign unless it is own.
bool is_foreign_skin_loader_jar(const std::filesystem::path& folder,
                                const platform::FolderEntry& entry, bool second_name_own);

// Whether the file's SHA-512 equals the receipt's; no receipt or no file is
// no match, a file that cannot be read an error.
Result<bool> matches_receipt(const std::filesystem::path& jar,
                             const std::optional<Receipt>& receipt);

// Deletes one file; a missing one is no error.
Status delete_file(const std::filesystem::path& path);

// Deletes the jar when it matches the receipt; leaves any other file alone.
Status remove_own_jar(const std::filesystem::path& jar, const std::optional<Receipt>& receipt);

}  // namespace skin_install
