/*
 * Compares addresses and messages as plain text to decide what the web view may load and what
 * reaches the event loop. A message is checked for its sender first and its token second, and only
 * the text after the token is posted as a command.
 */
#include "main/page_policy.hpp"

namespace main {

namespace {

// The sender must be exactly the launcher page; its fragment does not count.
bool is_launcher_page(std::string_view address, std::string_view authority) {
  constexpr std::string_view scheme = "http://";
  if (!address.starts_with(scheme)) return false;
  address.remove_prefix(scheme.size());
  const std::size_t authority_end = address.find_first_of("/?#");
  if (address.substr(0, authority_end) != authority) return false;
  // An address that ends with its authority has no path, so it cannot be the page.
  if (authority_end == std::string_view::npos) return false;
  std::string_view rest = address.substr(authority_end);
  // Only the fragment is cut: "/launcher#a" matches, "/launcher?a" does not.
  rest = rest.substr(0, rest.find('#'));
  return rest == "/launcher";
}

}  // namespace

bool is_allowed_navigation(std::string_view start_address, std::string_view address) {
  if (!address.starts_with(start_address)) return false;
  // The next character matters: "/launcher2" also begins with "/launcher" but is refused.
  return address.size() == start_address.size() || address[start_address.size()] == '#';
}

std::optional<std::string> page_command_of(const PageMessageCheck& check,
                                           std::string_view sender_address,
                                           std::string_view text) {
  if (!is_launcher_page(sender_address, check.local_authority)) return std::nullopt;
  // The first colon ends the token; later ones stay in the command, so "T:map-folder:x" yields
  // "map-folder:x".
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(0, colon) != check.desktop_token) {
    return std::nullopt;
  }
  return std::string(text.substr(colon + 1));
}

void handle_ipc_message(const platform::EventProxy& proxy, const PageMessageCheck& check,
                        std::string_view sender_address, std::string_view text) {
  if (auto command = page_command_of(check, sender_address, text)) {
    proxy.post(platform::PageCommand{std::move(*command)});
  }
}

}  // namespace main
