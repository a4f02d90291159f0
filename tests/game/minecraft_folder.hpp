#pragma once
// A Minecraft folder for the game tests: profiles, jars and libraries are
// written where the launcher looks for them.

#include <filesystem>
#include <string>
#include <string_view>

#include "storage/json.hpp"
#include "support/temp_dir.hpp"

namespace game_test {

class MinecraftFolder {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }

  // versions/<id>/<id>.json with the given text (any text, JSON or not).
  void write_profile_text(const std::string& id, std::string_view text) const;
  void write_profile(const std::string& id, const storage::JsonValue& document) const;
  // versions/<id>/<id>.jar
  void write_client_jar(const std::string& id) const;
  // libraries/<relative>
  void write_library(const std::string& relative, std::string_view bytes = "jar") const;

 private:
  test_support::TempDir dir_;
};

}  // namespace game_test
