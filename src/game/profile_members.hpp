#pragma once
// Picking members out of untyped profile documents: a member counts only when
// every step on its way is an object that holds the next key.

#include <initializer_list>
#include <string>
#include <string_view>

#include "storage/json.hpp"

namespace game {

const storage::JsonValue* member_at(const storage::JsonValue& value,
                                    std::initializer_list<std::string_view> keys);

// The member when it is text, else null.
const std::string* text_at(const storage::JsonValue& value,
                           std::initializer_list<std::string_view> keys);

}  // namespace game
