/*
 * Walks a key path through an untyped document and returns a pointer into it, or null at the first
 * step that fails.
 */
#include "game/profile_members.hpp"

namespace game {

const storage::JsonValue* member_at(const storage::JsonValue& value,
                                    std::initializer_list<std::string_view> keys) {
  const storage::JsonValue* current = &value;
  for (auto key : keys) {
    if (!current->is_object()) return nullptr;
    auto found = current->find(key);
    if (found == current->end()) return nullptr;
    // Nothing is copied, so the result is valid only while the caller's document lives unchanged.
    current = &*found;
  }
  return current;
}

const std::string* text_at(const storage::JsonValue& value,
                           std::initializer_list<std::string_view> keys) {
  const storage::JsonValue* found = member_at(value, keys);
  return found != nullptr && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

}  // namespace game
