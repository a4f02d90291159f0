#pragma once
// The skin loader's install receipt, kept in a game folder: which release was
// chosen, for which runtime, and the SHA-512 of the jar that was placed.

#include <optional>
#include <string>
#include <type_traits>

#include "platform/app_error.hpp"
#include "storage/json_store.hpp"
#include "storage/record_reader.hpp"

namespace skin_install {

struct Receipt {
  std::string selection;
  std::string runtime;
  std::string sha512;

  bool operator==(const Receipt&) const = default;
};

inline constexpr char kReceiptFileName[] = "torvish-skin-loader.json";

// All three members are required.
Result<Receipt> read_record(const storage::JsonValue& value, std::type_identity<Receipt>);

// A file holding only null reads as no receipt.
Result<std::optional<Receipt>> deserialize_optional_receipt(const storage::JsonValue& value);

// Members in declaration order: selection, runtime, sha512.
Status serialize_receipt(const Receipt& receipt, storage::PrettyWriter& writer);

}  // namespace skin_install

// A missing file or one holding null gives no receipt.
template <>
struct storage::JsonFile<std::optional<skin_install::Receipt>>
    : storage::OptionalJsonFile<skin_install::Receipt> {
  static Status write(const std::optional<skin_install::Receipt>& receipt, PrettyWriter& writer);
};
