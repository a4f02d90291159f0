/*
 * Parses versions into numbers and identifier lists, writes them back, and orders them. Parsing
 * cuts the text from the right, build metadata first, then the pre-release, and leaves three
 * numbers. The order works through the same parts from the left and stops at the first difference.
 * Both lists go through one comparison, which is why it copes with the leading zeros that only
 * build metadata may have.
 */
#include "update/semantic_version.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "platform/split_text.hpp"

namespace update {

namespace {

bool is_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  if (!is_digits(text)) return fail(fmt::format("invalid {} version number \"{}\"", what, text));
  // A lone "0" is valid, while "01" is refused.
  if (text.size() > 1 && text.front() == '0') {
    return fail(fmt::format("{} version number \"{}\" has a leading zero", what, text));
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The text is known to be digits only, so a failure here means overflow: 18446744073709551615
  // still fits and 18446744073709551616 does not.
  if (error != std::errc() || end != text.data() + text.size()) {
    return fail(fmt::format("{} version number \"{}\" is too large", what, text));
  }
  return value;
}

// Dot-separated identifiers of a pre-release (numbers without leading zeros)
// or of build metadata (any digits).
Result<std::vector<std::string>> parse_identifiers(std::string_view text, std::string_view what,
                                                   bool numbers_checked) {
  std::vector<std::string> identifiers;
  for (const std::string_view part : platform::split_text(text, '.')) {
    if (part.empty() || !std::ranges::all_of(part, is_identifier_character)) {
      return fail(fmt::format("invalid {} identifier \"{}\"", what, part));
    }
    // "rc.01" is refused as a pre-release, but "01a" passes because it is not all digits.
    if (numbers_checked && is_digits(part) && part.size() > 1 && part.front() == '0') {
      return fail(fmt::format("{} identifier \"{}\" has a leading zero", what, part));
    }
    identifiers.emplace_back(part);
  }
  return identifiers;
}

// Works on the texts without converting them, so identifiers longer than 64 bits still compare by
// value. "10" is above "9" by length, and "007" is above "7" only through the final tie-break.
std::strong_ordering compare_numeric_texts(std::string_view a, std::string_view b) {
  // Leading zeros (allowed in build metadata) do not change the value.
  const auto significant = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
  };
  const std::string_view a_value = significant(a);
  const std::string_view b_value = significant(b);
  // Without leading zeros, the longer number is the larger one, and numbers of equal length order
  // as their texts do.
  if (a_value.size() != b_value.size()) return a_value.size() <=> b_value.size();
  if (const auto by_value = a_value <=> b_value; by_value != 0) return by_value;
  return a.size() <=> b.size();
}

// Compares pair by pair and lets the first difference decide: "beta.2" is below "beta.11" by
// value, and "1" is below "alpha" because a number ranks under a word.
std::strong_ordering compare_identifier_lists(const std::vector<std::string>& a,
                                              const std::vector<std::string>& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const bool a_numeric = is_digits(a[i]);
    const bool b_numeric = is_digits(b[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (a_numeric && b_numeric) {
      order = compare_numeric_texts(a[i], b[i]);
    } else if (a_numeric != b_numeric) {
      order = a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      // Words compare by character code, so "Beta" comes before "alpha".
      order = a[i] <=> b[i];
    }
    if (order != 0) return order;
  }
  // When the shared part is equal the longer list wins: "alpha" is below "alpha.1".
  return a.size() <=> b.size();
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view rest = text;
  // Build metadata is cut off first because it may contain "-": in "1.2.3+a-b" the dash belongs to
  // the build. A second "+" stays in the identifier text and is refused there.
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    version.build = TRY(parse_identifiers(rest.substr(plus + 1), "build metadata", false));
    rest = rest.substr(0, plus);
  }
  // The first dash starts the pre-release and later ones belong to its identifiers, so "1.0.0-a-b"
  // has the single identifier "a-b".
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = TRY(parse_identifiers(rest.substr(dash + 1), "pre-release", true));
    rest = rest.substr(0, dash);
  }
  const auto numbers = platform::split_text(rest, '.');
  if (numbers.size() != 3) {
    return fail(fmt::format("\"{}\" is not MAJOR.MINOR.PATCH", text));
  }
  version.major = TRY(parse_number(numbers[0], "major"));
  version.minor = TRY(parse_number(numbers[1], "minor"));
  version.patch = TRY(parse_number(numbers[2], "patch"));
  return version;
}

std::string to_string(const SemanticVersion& version) {
  std::string text = fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
  if (!version.pre_release.empty()) text += fmt::format("-{}", fmt::join(version.pre_release, "."));
  if (!version.build.empty()) text += fmt::format("+{}", fmt::join(version.build, "."));
  return text;
}

std::strong_ordering release_order(const SemanticVersion& a, const SemanticVersion& b) {
  if (const auto order =
          std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      order != 0) {
    return order;
  }
  // A version without a pre-release ranks above the same version with one.
  if (a.pre_release.empty() != b.pre_release.empty()) {
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  // Here both lists are empty, which compares equal, or both have identifiers.
  if (const auto order = compare_identifier_lists(a.pre_release, b.pre_release); order != 0) {
    return order;
  }
  // For 0.2.17+1 against 0.2.17 the earlier steps all tie, and one build identifier against none
  // makes the first greater.
  return compare_identifier_lists(a.build, b.build);
}

bool is_newer_release(const SemanticVersion& candidate, const SemanticVersion& current) {
  return release_order(candidate, current) > 0;
}

}  // namespace update
