#pragma once
// The typed calls to the site that other parts need: who a session belongs
// to, the site's current build and a catalog map's published archive.

#include <optional>
#include <string>
#include <string_view>

#include "cloud/published.hpp"
#include "cloud/site_client.hpp"

namespace cloud {

// The nickname of the session's account; none without a session on the site.
// A token of another form than 64 lowercase hex digits asks nothing.
Result<std::optional<std::string>> fetch_session_nickname(const SiteClient& client,
                                                          std::string_view token);

// The site's current build; none when nothing is published.
Result<std::optional<Published>> fetch_current_build(const SiteClient& client);

// The archive published for a catalog map. The id (1 to 32 of a-z, 0-9 and
// "-", and a safe file name) is checked before anything is asked.
Result<Published> fetch_map_description(const SiteClient& client, std::string_view map_id);

}  // namespace cloud
