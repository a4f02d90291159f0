/*
 * Turns JSON text into values and values back into text. Parsing runs the library's event parser
 * into StrictBuilder, which grows the tree from a stack of open containers and stops at the first
 * refusal. A caller that passes a RepeatedMembers list also learns which members were given twice;
 * the list knows objects by address, so it has meaning only beside the value parsed with it.
 * Strict writing shares one helper that turns the library's exception into an error result.
 */
#include "storage/json.hpp"

#include <vector>

namespace storage {

namespace {

// Builds a value from parser events, keeping the last value of a repeated
// member (and listing it when asked to) and refusing nesting deeper than
// kMaxJsonDepth. The parser itself is iterative, so a deep document ends here
// as an ordinary error.
class StrictBuilder {
 public:
  StrictBuilder(JsonValue& root, RepeatedMembers* repeated) : root_(root), repeated_(repeated) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(JsonValue::number_integer_t value) { return put(value); }
  bool number_unsigned(JsonValue::number_unsigned_t value) { return put(value); }
  // The second argument, the number's own spelling, is dropped: 1.10 is kept as a double and
  // written back as 1.1.
  bool number_float(JsonValue::number_float_t value, const std::string&) { return put(value); }
  bool string(std::string& value) { return put(std::move(value)); }
  bool binary(JsonValue::binary_t&) { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(JsonValue::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonValue::array()); }
  bool end_array() { return close(); }

  // Leaves pending_key_ at the slot the next value event fills. In {"a":1,"a":2} the second "a"
  // finds the 1, hands it to the list if there is one and clears the slot, and put() then stores
  // the 2 there.
  bool key(std::string& name) {
    JsonValue& object = *stack_.back();
    auto found = object.find(name);
    if (found == object.end()) {
      pending_key_ = &object[name];
      return true;
    }
    // The later value takes the member's place.
    if (repeated_ != nullptr) repeated_->add(object, name, std::move(*found));
    *found = nullptr;
    pending_key_ = &*found;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    std::string text = error.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto end = text.find("] "); text.starts_with("[json.exception") && end != std::string::npos) {
      text.erase(0, end + 2);
    }
    return refuse(std::move(text));
  }

  const std::string& error() const { return error_; }

 private:
  template <class V>
  bool put(V&& value) {
    place() = JsonValue(std::forward<V>(value));
    return true;
  }

  // The slot for the next value: the root when nothing is open, a new last element in an array, or
  // the slot key() left in an object. Growing an array may move its earlier elements, but those
  // are closed by then, so no pointer on the stack refers to them.
  JsonValue& place() {
    if (stack_.empty()) return root_;
    JsonValue& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(nullptr);
      return parent.back();
    }
    return *pending_key_;
  }

  bool open(JsonValue empty) {
    // Checked before the push: with 128 containers open a 129th is refused, while a plain value at
    // that depth still fits.
    if (stack_.size() >= kMaxJsonDepth) return refuse("recursion limit exceeded");
    JsonValue& slot = place();
    slot = std::move(empty);
    stack_.push_back(&slot);
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  // Keeps the first message only; the false it returns makes the parser stop.
  bool refuse(std::string text) {
    if (error_.empty()) error_ = std::move(text);
    return false;
  }

  JsonValue& root_;
  RepeatedMembers* repeated_;
  std::vector<JsonValue*> stack_;
  // Meaningful only between a member's key and its value; opening a nested object makes later keys
  // overwrite it.
  JsonValue* pending_key_ = nullptr;
  std::string error_;
};

template <class Json>
Result<std::string> dump(const Json& value, int indent) {
  try {
    return value.dump(indent, ' ', false, nlohmann::detail::error_handler_t::strict);
  } catch (const nlohmann::json::type_error&) {
    return fail("path contains invalid UTF-8 characters");
  }
}

// get_ref throws for anything but an object, so contains() tests is_object() before coming here.
const void* object_identity(const JsonValue& object) {
  // The member map lives on the heap and keeps its address while the value
  // is moved (into a growing array, say).
  return &object.get_ref<const JsonValue::object_t&>();
}

Result<JsonValue> parse_with(std::string_view text, RepeatedMembers* repeated) {
  JsonValue root;
  StrictBuilder builder(root, repeated);
  bool ok = false;
  try {
    // The true demands that the text ends after the value; the false makes comments a syntax
    // error.
    ok = JsonValue::sax_parse(text, &builder, JsonValue::input_format_t::json, true, false);
  } catch (const std::exception& error) {
    // Syntax errors arrive through parse_error(); this is for what is thrown while the tree is
    // built, such as a failed allocation.
    return fail(error.what());
  }
  if (!ok) return fail(builder.error().empty() ? "invalid JSON" : builder.error());
  return root;
}

}  // namespace

void RepeatedMembers::add(const JsonValue& object, std::string key, JsonValue replaced) {
  // A third occurrence adds no new entry here, yet its replaced value is still kept below.
  members_.emplace(object_identity(object), std::move(key));
  replaced_.push_back(std::move(replaced));
}

bool RepeatedMembers::contains(const JsonValue& object, std::string_view key) const {
  if (members_.empty() || !object.is_object()) return false;
  return members_.contains(std::pair<const void*, std::string>(object_identity(object), key));
}

Result<JsonValue> parse_json(std::string_view text) { return parse_with(text, nullptr); }

Result<JsonValue> parse_json(std::string_view text, RepeatedMembers& repeated) {
  return parse_with(text, &repeated);
}

Result<std::string> to_compact_json(const JsonValue& value) { return dump(value, -1); }
std::string to_compact_json_lossy(const JsonValue& value) {
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

Result<std::string> to_pretty_json(const JsonValue& value) { return dump(value, 2); }
Result<std::string> to_pretty_json(const OrderedJson& value) { return dump(value, 2); }

Status PrettyWriter::write(const OrderedJson& record) {
  // A failed conversion returns before the assignment, so text_ keeps what it held.
  text_ = TRY(to_pretty_json(record));
  return {};
}

Status PrettyWriter::write(const JsonValue& value) {
  text_ = TRY(to_pretty_json(value));
  return {};
}

}  // namespace storage
