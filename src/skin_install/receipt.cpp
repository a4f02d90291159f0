#include "skin_install/receipt.hpp"

namespace skin_install {

Result<Receipt> read_record(const storage::JsonValue& value, std::type_identity<Receipt>) {
  Receipt out;
  storage::RecordReader reader(value, "Receipt", 3);
  reader.required("selection", out.selection);
  reader.required("runtime", out.runtime);
  reader.required("sha512", out.sha512);
  return reader.finish(std::move(out));
}

Result<std::optional<Receipt>> deserialize_optional_receipt(const storage::JsonValue& value) {
  return storage::OptionalJsonFile<Receipt>::read(value);
}

Status serialize_receipt(const Receipt& receipt, storage::PrettyWriter& writer) {
  storage::OrderedJson out = storage::OrderedJson::object();
  out["selection"] = receipt.selection;
  out["runtime"] = receipt.runtime;
  out["sha512"] = receipt.sha512;
  return writer.write(out);
}

}  // namespace skin_install

Status storage::JsonFile<std::optional<skin_install::Receipt>>::write(
    const std::optional<skin_install::Receipt>& receipt, PrettyWriter& writer) {
  if (!receipt) return writer.write(JsonValue());
  return skin_install::serialize_receipt(*receipt, writer);
}
