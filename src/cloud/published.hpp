#pragma once
// The site's description of a downloadable archive: the `build` member of
// the current-build and map replies.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "storage/record_members.hpp"

namespace cloud {

struct Published {
  std::string sha256;  // form checked by the download, not here
  std::uint64_t bytes = 0;
  std::optional<std::uint32_t> revision;

  bool operator==(const Published&) const = default;
};

// An object (`revision` may be missing or null) or an array of exactly the
// three members in this order.
constexpr auto members_of(std::type_identity<Published>) {
  return storage::record_members<Published>("Published",
                                            storage::required("sha256", &Published::sha256),
                                            storage::required("bytes", &Published::bytes),
                                            storage::optional("revision", &Published::revision))
      .with_every_element();
}

}  // namespace cloud
