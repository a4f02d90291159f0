#pragma once
// Unicode facts about UTF-8 text typed by people: white space at the ends and
// the length in characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace storage {

// `text` without the Unicode white space (the White_Space property) at its
// two ends. A byte that is not valid UTF-8 counts as a non-space character.
std::string_view trim_white_space(std::string_view text);
// `text` without the Unicode white space at its end only.
std::string_view trim_trailing_white_space(std::string_view text);

// The number of Unicode scalar values; each invalid byte counts as one.
std::size_t count_scalar_values(std::string_view text);

// The Unicode lower-case mapping of the whole text: the full mapping (one
// character may become several) with the final-sigma rule, independent of
// any language. A byte that is not valid UTF-8 becomes U+FFFD.
std::string unicode_lowercase(std::string_view text);

}  // namespace storage
