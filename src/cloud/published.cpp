#include "cloud/published.hpp"

namespace cloud {

Result<Published> read_record(const storage::JsonValue& value, std::type_identity<Published>) {
  Published out;
  storage::RecordReader reader(value, "Published", 3);
  reader.require_every_element();
  reader.required("sha256", out.sha256);
  reader.required("bytes", out.bytes);
  reader.optional("revision", out.revision);
  return reader.finish(std::move(out));
}

}  // namespace cloud
