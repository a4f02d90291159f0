/*
 * Builds each path from the folder root and the given id or relative name, then hands the bytes to
 * write_file.
 */
#include "minecraft_folder.hpp"

namespace game_test {

void MinecraftFolder::write_profile_text(const std::string& id, std::string_view text) const {
  test_support::write_file(path() / "versions" / id / (id + ".json"), text);
}

void MinecraftFolder::write_profile(const std::string& id,
                                    const storage::JsonValue& document) const {
  write_profile_text(id, document.dump());
}

void MinecraftFolder::write_client_jar(const std::string& id) const {
  // The bytes are not a real archive, so this jar suits only code that does not open it.
  test_support::write_file(path() / "versions" / id / (id + ".jar"), "client");
}

void MinecraftFolder::write_library(const std::string& relative, std::string_view bytes) const {
  test_support::write_file(path() / "libraries" / relative, bytes);
}

}  // namespace game_test
