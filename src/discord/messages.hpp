#pragma once
// The JSON messages on the Discord socket: the two the launcher sends and
// the tests it applies to what the client sends. Objects go out compact
// with their keys in ascending byte order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_error.hpp"
#include "storage/json.hpp"

namespace discord {

// {"client_id":"<id>","v":1}
std::string handshake_payload(std::string_view client_id);

// {"args":{"activity":<activity or null>,"pid":<pid>},"cmd":"SET_ACTIVITY","nonce":"<nonce>"}.
// No activity clears the one shown.
std::string set_activity_request(const std::optional<storage::JsonValue>& activity,
                                 std::uint32_t pid, std::string_view nonce);

// The client's event with `evt` "ERROR": its error, whose text is the
// compact JSON of the event's `data` ("null" without one). None for any
// other message.
std::optional<AppError> error_event(const storage::JsonValue& message);

// The event `cmd` "DISPATCH", `evt` "READY" that completes the handshake.
bool is_ready_event(const storage::JsonValue& message);

// The reply to the SET_ACTIVITY request that carried `nonce`.
bool is_set_activity_reply(const storage::JsonValue& message, std::string_view nonce);

}  // namespace discord
