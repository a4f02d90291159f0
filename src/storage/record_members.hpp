#pragma once
// One member table per record: the reader takes its member count and its
// rules from it, and both writers (the pretty file form and the free value
// of replies) their member order.
//
//   inline constexpr auto members_of(std::type_identity<Published>) {
//     return storage::record_members<Published>("Published",
//         storage::required("sha256", &Published::sha256),
//         storage::required("bytes", &Published::bytes),
//         storage::optional("revision", &Published::revision));
//   }
//   storage::read_members(value, members_of(std::type_identity<Published>{}));
//   storage::write_members<storage::OrderedJson>(published, members_of(...));

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "storage/json.hpp"
#include "storage/record_reader.hpp"

namespace storage {

enum class MemberRule {
  required,   // present and not null
  optional,   // missing or null leaves it absent; written as null when absent
  defaulted,  // missing keeps the value the record already holds; null refused
};

template <MemberRule Rule, class Record, class Field>
struct Member {
  std::string_view key;
  Field Record::*field;
};

template <class Record, class Field>
constexpr Member<MemberRule::required, Record, Field> required(std::string_view key,
                                                               Field Record::*field) {
  return {key, field};
}

template <class Record, class Field>
constexpr Member<MemberRule::optional, Record, std::optional<Field>> optional(
    std::string_view key, std::optional<Field> Record::*field) {
  return {key, field};
}

template <class Record, class Field>
constexpr Member<MemberRule::defaulted, Record, Field> defaulted(std::string_view key,
                                                                 Field Record::*field) {
  return {key, field};
}

template <class Record, class... Members>
struct RecordMembers {
  std::string_view name;  // the record's type name as errors show it
  std::tuple<Members...> members;
  // In the array form every member must be given (optional ones as null).
  bool every_element = false;

  static constexpr std::size_t count = sizeof...(Members);

  constexpr RecordMembers with_every_element() const {
    RecordMembers out = *this;
    out.every_element = true;
    return out;
  }
};

template <class Record, class... Members>
constexpr RecordMembers<Record, Members...> record_members(std::string_view name,
                                                           Members... members) {
  return {name, {members...}, false};
}

// Reads the record from `value` into a copy of `out` (which holds the values
// that defaulted members keep when they are missing).
template <class Record, class... Members>
Result<Record> read_members(const JsonValue& value, const RecordMembers<Record, Members...>& table,
                            Record out = Record{}) {
  RecordReader reader(value, table.name, table.count);
  if (table.every_element) reader.require_every_element();
  std::apply(
      [&](const auto&... member) {
        auto read_one = [&]<MemberRule Rule, class Field>(const Member<Rule, Record, Field>& m) {
          if constexpr (Rule == MemberRule::required) reader.required(m.key, out.*m.field);
          if constexpr (Rule == MemberRule::optional) reader.optional(m.key, out.*m.field);
          if constexpr (Rule == MemberRule::defaulted) reader.defaulted(m.key, out.*m.field);
        };
        (read_one(member), ...);
      },
      table.members);
  return reader.finish(std::move(out));
}

template <class Json, class Record, class... Members>
Json write_members(const Record& record, const RecordMembers<Record, Members...>& table);

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

// One member's value in the writer's JSON kind.
template <class Json, class T>
Json member_value(const T& value) {
  if constexpr (is_optional_v<T>) {
    return value ? member_value<Json>(*value) : Json();
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return Json(value.native());
  } else if constexpr (HasMembers<T>) {
    return write_members<Json>(value, members_of(std::type_identity<T>{}));
  } else if constexpr (requires { typename T::mapped_type; }) {
    Json out = Json::object();
    for (const auto& [key, element] : value) out[key] = member_value<Json>(element);
    return out;
  } else if constexpr (requires { value.begin(); } && !std::is_convertible_v<T, std::string_view>) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(member_value<Json>(element));
    return out;
  } else {
    return Json(value);
  }
}

template <class Json, class Record, class... Members>
Json write_members(const Record& record, const RecordMembers<Record, Members...>& table) {
  Json out = Json::object();
  std::apply(
      [&](const auto&... member) {
        ((out[std::string(member.key)] = member_value<Json>(record.*member.field)), ...);
      },
      table.members);
  return out;
}

// The record in declaration order, for files.
template <HasMembers Record>
OrderedJson to_ordered_json(const Record& record) {
  return write_members<OrderedJson>(record, members_of(std::type_identity<Record>{}));
}

// The record as a free value (members sorted by key), for replies.
template <HasMembers Record>
JsonValue to_json_value(const Record& record) {
  return write_members<JsonValue>(record, members_of(std::type_identity<Record>{}));
}

template <HasMembers Record>
Result<Record> read_with_members(const JsonValue& value, Record defaults) {
  return read_members(value, members_of(std::type_identity<Record>{}), std::move(defaults));
}

}  // namespace storage
