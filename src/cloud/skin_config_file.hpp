#pragma once
// CustomSkinLoader's own configuration file in a game folder, read and
// written as a free JSON document through the JSON store. Only its `loadlist`
// of skin sources is the launcher's business.

#include <filesystem>
#include <optional>

#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace cloud {

// CustomSkinLoader/CustomSkinLoader.json of the game folder.
std::filesystem::path skin_config_path(const std::filesystem::path& game_folder);

// The document as the file holds it (null is a document too); none when the
// file is missing. A file that cannot be read or parsed is the store's error.
Result<std::optional<storage::JsonValue>> load_skin_config(const std::filesystem::path& file);

// The `loadlist` array of a top-level object; any other shape is refused.
Result<storage::JsonValue*> loadlist_of(storage::JsonValue& document);

// Writes the document atomically in the store's pretty form, members sorted.
Status save_skin_config(const std::filesystem::path& file, const storage::JsonValue& document);

}  // namespace cloud
