#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, an optional "-" pre-release and "+"
// build metadata, no leading "v") and the order in which a release counts as
// newer: the usual precedence, with build metadata ordered too instead of
// being ignored, so that 0.2.17+1 comes after 0.2.17.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_error.hpp"

namespace update {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers, in order
  std::vector<std::string> build;

  bool operator==(const SemanticVersion&) const = default;
};

// Refuses anything outside the Semantic Versioning 2.0.0 grammar: empty or
// non-alphanumeric identifiers, leading zeros in numbers and pre-release
// numbers, numbers past 64 bits, text around the version.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// MAJOR.MINOR.PATCH[-PRE][+BUILD], the identifiers joined by ".".
std::string to_string(const SemanticVersion& version);

// The newer-release order: numbers, then pre-release precedence, then build
// metadata (none below any; numeric identifiers by value, a tie broken by the
// shorter text; numeric below alphanumeric; a shorter prefix list below).
std::strong_ordering release_order(const SemanticVersion& a, const SemanticVersion& b);

// True when `candidate` comes strictly after `current` in that order.
bool is_newer_release(const SemanticVersion& candidate, const SemanticVersion& current);

}  // namespace update
