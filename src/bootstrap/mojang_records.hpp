#pragma once
// Mojang's description of a file (address, SHA-1, size) and of an asset index,
// read from parsed JSON in object or positional array form.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include "storage/json_store.hpp"
#include "storage/record_members.hpp"

namespace bootstrap {

struct Download {
  std::string url;
  std::string sha1;  // 40 lowercase hex digits where it is used
  std::uint64_t size = 0;

  bool operator==(const Download&) const = default;
};

constexpr auto members_of(std::type_identity<Download>) {
  return storage::record_members<Download>("Download", storage::required("url", &Download::url),
                                           storage::required("sha1", &Download::sha1),
                                           storage::required("size", &Download::size));
}

struct Asset {
  std::string hash;
  std::uint64_t size = 0;

  bool operator==(const Asset&) const = default;
};

constexpr auto members_of(std::type_identity<Asset>) {
  return storage::record_members<Asset>("Asset", storage::required("hash", &Asset::hash),
                                        storage::required("size", &Asset::size));
}

struct AssetIndex {
  std::map<std::string, Asset> objects;  // walked in byte order of the names
};

constexpr auto members_of(std::type_identity<AssetIndex>) {
  return storage::record_members<AssetIndex>("AssetIndex",
                                             storage::required("objects", &AssetIndex::objects));
}

// Name of the record, kept beside a version's JSON, of where that JSON came from.
inline constexpr char kVersionMetaFileName[] = "torvish-meta.sha1.json";

}  // namespace bootstrap

// The stored meta record: a missing file or one holding null gives none.
template <>
struct storage::JsonFile<std::optional<bootstrap::Download>>
    : storage::OptionalJsonFile<bootstrap::Download> {};
