#include "bootstrap/mojang_records.hpp"

namespace bootstrap {

Result<Download> read_record(const storage::JsonValue& value, std::type_identity<Download>) {
  Download out;
  storage::RecordReader reader(value, "Download", 3);
  reader.required("url", out.url);
  reader.required("sha1", out.sha1);
  reader.required("size", out.size);
  return reader.finish(std::move(out));
}

Result<Asset> read_record(const storage::JsonValue& value, std::type_identity<Asset>) {
  Asset out;
  storage::RecordReader reader(value, "Asset", 2);
  reader.required("hash", out.hash);
  reader.required("size", out.size);
  return reader.finish(std::move(out));
}

Result<AssetIndex> read_record(const storage::JsonValue& value, std::type_identity<AssetIndex>) {
  AssetIndex out;
  storage::RecordReader reader(value, "AssetIndex", 1);
  reader.required("objects", out.objects);
  return reader.finish(std::move(out));
}

storage::OrderedJson download_to_value(const Download& download) {
  storage::OrderedJson value = storage::OrderedJson::object();
  value["url"] = download.url;
  value["sha1"] = download.sha1;
  value["size"] = download.size;
  return value;
}

}  // namespace bootstrap

Status storage::JsonFile<std::optional<bootstrap::Download>>::write(
    const std::optional<bootstrap::Download>& record, PrettyWriter& writer) {
  if (!record) return writer.write(JsonValue());
  return writer.write(bootstrap::download_to_value(*record));
}
