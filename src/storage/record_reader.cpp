/*
 * Reads JSON values into typed fields and words the errors. A RecordReader walks one value, an
 * object by key or an array by position, and next() finds the value for each member in turn. Once
 * an error is set, later lookups give nothing. The list of repeated members reaches nested readers
 * through a pointer kept per thread, not through their arguments.
 */
#include "storage/record_reader.hpp"

#include <fmt/format.h>

namespace storage {

namespace {

// The repeated members of the text being read on this thread, if any.
thread_local const RepeatedMembers* refused_members = nullptr;

}  // namespace

// Puts `repeated` in force until this guard is destroyed, then restores the outer list, so guards
// may nest. Only its address is kept, so the list must outlive the guard.
RefuseRepeatedMembers::RefuseRepeatedMembers(const RepeatedMembers& repeated)
    : outer_(refused_members) {
  refused_members = &repeated;
}

RefuseRepeatedMembers::~RefuseRepeatedMembers() { refused_members = outer_; }

std::string describe_json(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::null: return "null";
    case JsonValue::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    // The parser stores 5 as unsigned and -5 as signed; both are worded as "integer".
    case JsonValue::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case JsonValue::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case JsonValue::value_t::number_float:
      return fmt::format("floating point `{}`", value.get<double>());
    case JsonValue::value_t::string: return "string " + value.dump();
    case JsonValue::value_t::array: return "sequence";
    case JsonValue::value_t::object: return "map";
    default: return "value";
  }
}

// For the number 5 where text is wanted: "invalid type: integer `5`, expected a string".
AppError invalid_type(const JsonValue& value, std::string_view expected) {
  return AppError::message(fmt::format("invalid type: {}, expected {}", describe_json(value), expected));
}

AppError invalid_integer(const JsonValue& value, std::string_view expected) {
  return AppError::message(fmt::format("invalid value: {}, expected {}", describe_json(value), expected));
}

Status read_value(const JsonValue& value, std::string& out) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  out = value.get<std::string>();
  return {};
}

Status read_value(const JsonValue& value, bool& out) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  out = value.get<bool>();
  return {};
}

Status read_value(const JsonValue& value, std::filesystem::path& out) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "path string"));
  out = std::filesystem::path(value.get<std::string>());
  return {};
}

RecordReader::RecordReader(const JsonValue& value, std::string_view name, std::size_t member_count)
    : value_(value), name_(fmt::format("struct {}", name)), member_count_(member_count) {
  // With the error set here, next() returns null for each member and the wrong type is reported,
  // not a missing field.
  if (!value.is_object() && !value.is_array()) error_ = invalid_type(value, name_);
}

// Null means either no value or an error, which ok() tells apart. The position advances even when
// nothing is found, so array elements stay matched to members by order: in ["anna",100] for
// Session, account is element 0 and expires element 1.
const JsonValue* RecordReader::next(std::string_view key) {
  const std::size_t index = position_++;
  if (!ok()) return nullptr;
  if (value_.is_array()) return index < value_.size() ? &value_[index] : nullptr;
  auto found = value_.find(key);
  if (found == value_.end()) return nullptr;
  // Only members the record asks for are tested here; a repeated member it does not know goes
  // unnoticed.
  if (refused_members != nullptr && refused_members->contains(value_, key)) {
    error_ = AppError::message(fmt::format("duplicate field `{}`", key));
    return nullptr;
  }
  return &*found;
}

bool RecordReader::store(const Status& status) {
  if (status) return true;
  // An earlier error is kept, so the first problem is the one reported.
  if (ok()) error_ = status.error();
  return false;
}

void RecordReader::missing(std::string_view key) {
  // An array has no keys to name, so its length is reported: ["anna"] for Session gives "invalid
  // length 1, expected struct Session with 2 elements".
  if (value_.is_array()) {
    error_ = wrong_length();
  } else {
    error_ = AppError::message(fmt::format("missing field `{}`", key));
  }
}

void RecordReader::check_length() {
  if (!ok() || !value_.is_array()) return;
  // Extra elements are refused in any case. Too few are refused here only when every element is
  // demanded; otherwise trailing members may be left out, as far as their own rules allow.
  if (value_.size() > member_count_ || (every_element_ && value_.size() < member_count_)) {
    error_ = wrong_length();
  }
}

AppError RecordReader::wrong_length() const {
  return AppError::message(fmt::format("invalid length {}, expected {} with {} {}", value_.size(),
                                       name_, member_count_,
                                       member_count_ == 1 ? "element" : "elements"));
}

}  // namespace storage
