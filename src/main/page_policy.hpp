#pragma once
// What the web view may load and which page messages reach the host.

#include <optional>
#include <string>
#include <string_view>

#include "platform/event_loop.hpp"

namespace main {

// True for the launcher page itself (`start_address` is its address without
// a fragment) and for any fragment of it; false for every other address.
bool is_allowed_navigation(std::string_view start_address, std::string_view address);

// What a page message must carry: it comes from http://<authority>/launcher
// without a query, and starts with the token and a colon.
struct PageMessageCheck {
  std::string local_authority;
  std::string desktop_token;
};

// The command after the token, when the message passes every check.
std::optional<std::string> page_command_of(const PageMessageCheck& check,
                                           std::string_view sender_address,
                                           std::string_view text);

// Posts a message's command to the event loop; drops anything else silently,
// and ignores a post after the loop has ended.
void handle_ipc_message(const platform::EventProxy& proxy, const PageMessageCheck& check,
                        std::string_view sender_address, std::string_view text);

}  // namespace main
