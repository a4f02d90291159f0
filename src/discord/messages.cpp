/*
 * Writes the outgoing requests as compact JSON and classifies incoming messages by their string
 * members. The tests all read through string_member, so a message of an unexpected shape simply
 * fails to match.
 */
#include "discord/messages.hpp"

namespace discord {

namespace {

// The member's text when the message is an object holding it as a string.
std::optional<std::string_view> string_member(const storage::JsonValue& message,
                                              std::string_view name) {
  if (!message.is_object()) return std::nullopt;
  const auto found = message.find(name);
  if (found == message.end() || !found->is_string()) return std::nullopt;
  // The view points into the message's own string and must not outlive it.
  return std::string_view(found->get_ref<const std::string&>());
}

}  // namespace

std::string handshake_payload(std::string_view client_id) {
  return storage::to_compact_json_lossy({{"client_id", client_id}, {"v", 1}});
}

std::string set_activity_request(const std::optional<storage::JsonValue>& activity,
                                 std::uint32_t pid, std::string_view nonce) {
  // Without an activity the key is still sent, with null as its value.
  const storage::JsonValue request = {
      {"args", {{"activity", activity.value_or(nullptr)}, {"pid", pid}}},
      {"cmd", "SET_ACTIVITY"},
      {"nonce", nonce},
  };
  // Texts that are not UTF-8 go out replaced rather than failing every send.
  return storage::to_compact_json_lossy(request);
}

std::optional<AppError> error_event(const storage::JsonValue& message) {
  // A missing or non-string evt yields no value, which never equals "ERROR". Past this line the
  // message is known to be an object, so the lookup of data needs no check of its own.
  if (string_member(message, "evt") != "ERROR") return std::nullopt;
  const auto data = message.find("data");
  return AppError::message(
      storage::to_compact_json_lossy(data == message.end() ? storage::JsonValue() : *data));
}

bool is_ready_event(const storage::JsonValue& message) {
  return string_member(message, "cmd") == "DISPATCH" && string_member(message, "evt") == "READY";
}

bool is_set_activity_reply(const storage::JsonValue& message, std::string_view nonce) {
  // Comparing the nonce keeps a late reply to an earlier request from being taken for this one's.
  return string_member(message, "cmd") == "SET_ACTIVITY" && string_member(message, "nonce") == nonce;
}

}  // namespace discord
