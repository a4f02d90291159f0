/*
 * Loads and saves the skin mod's configuration as a whole JSON document and finds the source list
 * inside it. Callers load the document, edit the list through the pointer from loadlist_of, and
 * save the same document, so members they do not touch are written back.
 */
#include "cloud/skin_config_file.hpp"

#include <string>

#include "cloud/skin_texts.hpp"
#include "storage/json_store.hpp"

namespace cloud {

namespace {

// The whole document, null included, unlike a free value of the store,
// where null means nothing is stored.
struct SkinConfigDocument {
  storage::JsonValue value;
};

}  // namespace

}  // namespace cloud

// Teaches the store to read this type. It has to stand before load_skin_config, which uses it.
template <>
struct storage::JsonFile<std::optional<cloud::SkinConfigDocument>> {
  // Accepts any JSON value; its shape is judged later by loadlist_of. A file holding null gives a
  // filled optional, a missing file an empty one.
  static Result<std::optional<cloud::SkinConfigDocument>> read(const JsonValue& value) {
    return std::optional<cloud::SkinConfigDocument>(cloud::SkinConfigDocument{value});
  }
  static std::optional<cloud::SkinConfigDocument> missing() { return std::nullopt; }
};

namespace cloud {

std::filesystem::path skin_config_path(const std::filesystem::path& game_folder) {
  return game_folder / "CustomSkinLoader" / "CustomSkinLoader.json";
}

Result<std::optional<storage::JsonValue>> load_skin_config(const std::filesystem::path& file) {
  auto document = TRY(storage::load_json_file<std::optional<SkinConfigDocument>>(file));
  if (!document) return std::nullopt;
  return std::optional<storage::JsonValue>(std::move(document->value));
}

Result<storage::JsonValue*> loadlist_of(storage::JsonValue& document) {
  if (document.is_object()) {
    const auto loadlist = document.find("loadlist");
    // The pointer is into the caller's document and is good only while that document lives and
    // keeps this member.
    if (loadlist != document.end() && loadlist->is_array()) return &*loadlist;
  }
  return fail(std::string(skin_texts::kUnreadableLoadlist));
}

Status save_skin_config(const std::filesystem::path& file, const storage::JsonValue& document) {
  return storage::save_json_file(file, std::optional<storage::JsonValue>(document));
}

}  // namespace cloud
