/*
 * Answers whether an installed profile is still complete enough to launch, by loading its version
 * chain and, for generated Fabric profiles, looking for each library file. Load errors are turned
 * into false, so the caller reinstalls instead of failing.
 */
#include "skin_install/runtime_profile.hpp"

#include <string>

#include "game/library_paths.hpp"
#include "game/version_chain.hpp"
#include "platform/system.hpp"

namespace skin_install {

namespace {

// Every library of the generated profile names a file under libraries/.
bool libraries_present(const std::filesystem::path& minecraft, const storage::JsonValue& profile) {
  if (!profile.is_object()) return false;
  const auto libraries = profile.find("libraries");
  // An empty list has to be refused here, because the loop below would pass it without checking a
  // file.
  if (libraries == profile.end() || !libraries->is_array() || libraries->empty()) return false;
  for (const auto& library : *libraries) {
    if (!library.is_object()) return false;
    const auto name = library.find("name");
    if (name == library.end() || !name->is_string()) return false;
    auto path = game::library_path(name->get_ref<const std::string&>());
    if (!path) return false;
    if (!platform::is_regular_file_following_links(minecraft / "libraries" / path->relative)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool runtime_profile_intact(const std::filesystem::path& minecraft, std::string_view profile_id) {
  auto chain = game::load_version_chain(minecraft, profile_id);
  if (!chain) return false;
  if (!profile_id.starts_with(kFabricProfilePrefix)) return true;
  // The chain starts with the root profile, so its back is the requested profile, whose own
  // library list is checked.
  return libraries_present(minecraft, chain->back().document);
}

}  // namespace skin_install
