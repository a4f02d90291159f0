/*
 * Loads a version profile with its ancestors and looks up values across them. load_version_chain
 * follows the parent links upwards from the requested id and then turns the list round, and
 * nearest_value relies on that order when it searches from the back. Any profile that cannot be
 * read or parsed fails the whole load.
 */
#include "game/version_chain.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>

#include "game/profile_members.hpp"
#include "pack/names.hpp"
#include "platform/files.hpp"

namespace game {

namespace {

constexpr const char* kBadChain = "Некорректная цепочка версий Minecraft.";

}  // namespace

std::filesystem::path version_file(const std::filesystem::path& minecraft, std::string_view id,
                                   std::string_view extension) {
  return minecraft / "versions" / std::string(id) / fmt::format("{}.{}", id, extension);
}

Result<VersionChain> load_version_chain(const std::filesystem::path& minecraft,
                                        std::string_view id) {
  VersionChain chain;
  std::set<std::string> seen;
  std::string current(id);
  for (;;) {
    // Parent ids come out of the documents, so each one is checked here before it becomes part of
    // a file path.
    if (!pack::is_valid_version_id(current)) return fail(kBadChain);
    // A repeated id is a cycle; a ninth id makes the chain too long.
    if (!seen.insert(current).second || seen.size() > kMaxChainLength) return fail(kBadChain);

    auto text = platform::read_whole_file(version_file(minecraft, current, "json"));
    if (!text) {
      return std::unexpected(AppError::system(text.error())
                                 .context(fmt::format("Профиль {} не найден. Проверьте локальный "
                                                      "каталог Minecraft в настройках.",
                                                      current)));
    }
    storage::JsonValue document =
        TRY_CONTEXT(fmt::format("Не читается профиль {}.", current), storage::parse_json(*text));
    const std::string* parent_id = text_at(document, {"inheritsFrom"});
    // The parent's id is copied because parent_id points into the document, which is moved into
    // the chain below.
    std::optional<std::string> parent;
    if (parent_id != nullptr) parent = *parent_id;
    chain.push_back(VersionProfile{.id = current, .document = std::move(document)});
    // A missing "inheritsFrom", or one that is not text, marks the root.
    if (!parent) break;
    current = std::move(*parent);
  }
  // Profiles were collected from child to parent, while VersionChain promises the root first.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

const storage::JsonValue* nearest_value(const VersionChain& chain, std::string_view key) {
  for (auto profile = chain.rbegin(); profile != chain.rend(); ++profile) {
    if (!profile->document.is_object()) continue;
    auto member = profile->document.find(key);
    if (member != profile->document.end()) return &*member;
  }
  return nullptr;
}

}  // namespace game
