#pragma once
// The skin loader's install receipt, kept in a game folder: which release was
// chosen, for which runtime, and the SHA-512 of the jar that was placed.

#include <optional>
#include <string>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/json_store.hpp"

namespace skin_install {

struct Receipt {
  std::string selection;
  std::string runtime;
  std::string sha512;

  bool operator==(const Receipt&) const = default;
};

// All three members are required; written in this order.
constexpr auto members_of(std::type_identity<Receipt>) {
  return storage::record_members<Receipt>("Receipt",
                                          storage::required("selection", &Receipt::selection),
                                          storage::required("runtime", &Receipt::runtime),
                                          storage::required("sha512", &Receipt::sha512));
}

inline constexpr char kReceiptFileName[] = "torvish-skin-loader.json";

}  // namespace skin_install

// A missing file or one holding null gives no receipt.
template <>
struct storage::JsonFile<std::optional<skin_install::Receipt>>
    : storage::OptionalJsonFile<skin_install::Receipt> {};
