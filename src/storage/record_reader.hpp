#pragma once
// The one strict way records are read from JSON values. A record is an
// object (unknown members skipped) or an array of its member values in
// declaration order. Integers are kept apart from floats, null is a value of
// its own, and the first problem found is the record's error. A member the
// record reads that its text gives twice is an error; objects the record
// takes as maps or free values keep the last of a repeated member.
//
// A record names its members once, in a table beside it (record_members.hpp),
// and is then read by that table:
//
//   constexpr auto members_of(std::type_identity<Published>) {
//     return storage::record_members<Published>("Published",
//         storage::required("sha256", &Published::sha256),
//         storage::optional("revision", &Published::revision));
//   }
//   Published published = TRY(storage::parse_record<Published>(text));
//
// A record with a rule no table states reads itself by a `read_record`
// beside it, which wins over its table:
//
//   Result<Installed> read_record(const JsonValue& v, std::type_identity<Installed>) {
//     Installed out = TRY(storage::read_with_members<Installed>(v));
//     out.id = storage::ascii_lowercase(out.id);
//     return out;
//   }

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "storage/json.hpp"

namespace storage {

// "string \"x\"", "integer `5`", "map" …: how a value is named in errors.
std::string describe_json(const JsonValue& value);
AppError invalid_type(const JsonValue& value, std::string_view expected);
AppError invalid_integer(const JsonValue& value, std::string_view expected);

// A record with a reading rule of its own: a `read_record` beside it, found by
// argument-dependent lookup.
template <class T>
concept HasReader = requires(const JsonValue& value) {
  { read_record(value, std::type_identity<T>{}) } -> std::same_as<Result<T>>;
};

// A record with a member table (`members_of` beside it; see record_members.hpp).
template <class T>
concept HasMembers = requires { members_of(std::type_identity<T>{}); };

// A record is read by its own rule when it has one, else by its table.
template <class T>
concept JsonRecord = HasReader<T> || HasMembers<T>;

// The strict reader of a record that has a table (defined in record_members.hpp).
template <HasMembers Record>
Result<Record> read_with_members(const JsonValue& value, Record defaults = Record{});

Status read_value(const JsonValue& value, std::string& out);
Status read_value(const JsonValue& value, bool& out);
Status read_value(const JsonValue& value, std::filesystem::path& out);

template <std::integral T>
  requires(!std::same_as<T, bool>)
Status read_value(const JsonValue& value, T& out) {
  static const std::string expected =
      (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8);
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::unexpected(invalid_integer(value, expected));
    }
    out = static_cast<T>(number);
    return {};
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      return std::unexpected(invalid_integer(value, expected));
    } else {
      if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) {
        return std::unexpected(invalid_integer(value, expected));
      }
      out = static_cast<T>(number);
      return {};
    }
  }
  return std::unexpected(invalid_type(value, expected));
}

template <JsonRecord T>
Status read_value(const JsonValue& value, T& out) {
  if constexpr (HasReader<T>) {
    out = TRY(read_record(value, std::type_identity<T>{}));
  } else {
    out = TRY(read_with_members<T>(value));
  }
  return {};
}

template <class T>
Status read_value(const JsonValue& value, std::vector<T>& out) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  out.clear();
  out.reserve(value.size());
  for (const auto& element : value) {
    T item{};
    TRY(read_value(element, item));
    out.push_back(std::move(item));
  }
  return {};
}

// An object whose member names are the keys; kept ordered by name. A key
// given twice counts with its last value.
template <class T>
Status read_value(const JsonValue& value, std::map<std::string, T>& out) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, "a map"));
  out.clear();
  for (const auto& [name, element] : value.items()) {
    T item{};
    TRY(read_value(element, item));
    out.emplace(name, std::move(item));
  }
  return {};
}

// A free value is taken as it is.
inline Status read_value(const JsonValue& value, JsonValue& out) {
  out = value;
  return {};
}

class RecordReader {
 public:
  // `name` is the record's type name as errors show it ("struct Published").
  RecordReader(const JsonValue& value, std::string_view name, std::size_t member_count);

  // A member that must be present and not null.
  template <class T>
  void required(std::string_view key, T& out) {
    if (const JsonValue* member = next(key)) {
      store(read_value(*member, out));
    } else if (ok()) {
      missing(key);
    }
  }

  // A member that may be missing or null; either leaves it absent.
  template <class T>
  void optional(std::string_view key, std::optional<T>& out) {
    out.reset();
    const JsonValue* member = next(key);
    if (member == nullptr || member->is_null()) return;
    T value{};
    if (store(read_value(*member, value))) out = std::move(value);
  }

  // A member that may be missing (it keeps the value `out` already holds) but
  // must have its type when present; null is refused.
  template <class T>
  void defaulted(std::string_view key, T& out) {
    if (const JsonValue* member = next(key)) store(read_value(*member, out));
  }

  // In the array form every member must be given (optional ones as null):
  // an array of another length than the record's member count is refused.
  void require_every_element() { every_element_ = true; }

  template <class T>
  Result<T> finish(T record) {
    check_length();
    if (!ok()) return std::unexpected(*error_);
    return record;
  }

 private:
  const JsonValue* next(std::string_view key);
  bool store(const Status& status);
  bool ok() const { return !error_.has_value(); }
  void missing(std::string_view key);
  void check_length();
  AppError wrong_length() const;

  const JsonValue& value_;
  std::string name_;
  std::size_t member_count_;
  std::size_t position_ = 0;
  bool every_element_ = false;
  std::optional<AppError> error_;
};

// While one lives, the records read on this thread refuse the members that
// `repeated` lists. Scopes nest; the innermost applies.
class RefuseRepeatedMembers {
 public:
  explicit RefuseRepeatedMembers(const RepeatedMembers& repeated);
  ~RefuseRepeatedMembers();
  RefuseRepeatedMembers(const RefuseRepeatedMembers&) = delete;
  RefuseRepeatedMembers& operator=(const RefuseRepeatedMembers&) = delete;

 private:
  const RepeatedMembers* outer_;
};

// Parses text and hands the value to `read` (value → Result<T>), with the
// members the text repeats refused by every record read from it.
template <class T, class Read>
Result<T> read_json_text(std::string_view text, Read&& read) {
  RepeatedMembers repeated;
  const JsonValue value = TRY(parse_json(text, repeated));
  const RefuseRepeatedMembers refusing(repeated);
  return read(value);
}

// Parses text and reads one record (or a free value) from it.
template <class T>
Result<T> parse_record(std::string_view text) {
  return read_json_text<T>(text, [](const JsonValue& value) -> Result<T> {
    T out{};
    TRY(read_value(value, out));
    return out;
  });
}

}  // namespace storage
