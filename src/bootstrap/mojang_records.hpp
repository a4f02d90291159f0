#pragma once
// Mojang's description of a file (address, SHA-1, size) and of an asset index,
// read from parsed JSON in object or positional array form.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "storage/json_store.hpp"
#include "storage/record_reader.hpp"

namespace bootstrap {

struct Download {
  std::string url;
  std::string sha1;  // 40 lowercase hex digits where it is used
  std::uint64_t size = 0;

  bool operator==(const Download&) const = default;
};

struct Asset {
  std::string hash;
  std::uint64_t size = 0;

  bool operator==(const Asset&) const = default;
};

struct AssetIndex {
  std::map<std::string, Asset> objects;  // walked in byte order of the names
};

Result<Download> read_record(const storage::JsonValue& value, std::type_identity<Download>);
Result<Asset> read_record(const storage::JsonValue& value, std::type_identity<Asset>);
Result<AssetIndex> read_record(const storage::JsonValue& value, std::type_identity<AssetIndex>);

storage::OrderedJson download_to_value(const Download& download);

// Name of the record, kept beside a version's JSON, of where that JSON came from.
inline constexpr char kVersionMetaFileName[] = "torvish-meta.sha1.json";

}  // namespace bootstrap

// The stored meta record: a missing file or one holding null gives none.
template <>
struct storage::JsonFile<std::optional<bootstrap::Download>>
    : storage::OptionalJsonFile<bootstrap::Download> {
  static Status write(const std::optional<bootstrap::Download>& record, PrettyWriter& writer);
};
