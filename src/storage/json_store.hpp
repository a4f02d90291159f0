#pragma once
// Records kept on disk as JSON files: read whole, written atomically in the
// one pretty form through a temporary file that is flushed and renamed.
//
// Each stored record type has one JsonFile specialisation that says how it is
// read, what a missing file reads as and how it is written.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/app_error.hpp"
#include "platform/files.hpp"
#include "storage/json.hpp"
#include "storage/record_members.hpp"

namespace storage {

template <class T>
struct JsonFile;  // static Result<T> read(const JsonValue&); static T missing();
                  // static Status write(const T&, PrettyWriter&);

// Optional records: a missing file, or one holding only null, gives none.
template <class Record>
struct OptionalJsonFile {
  static Result<std::optional<Record>> read(const JsonValue& value) {
    if (value.is_null()) return std::optional<Record>();
    Record record{};
    TRY(read_value(value, record));
    return std::optional<Record>(std::move(record));
  }
  static std::optional<Record> missing() { return std::nullopt; }
  static Status write(const std::optional<Record>& record, PrettyWriter& writer)
    requires HasMembers<Record>
  {
    if (!record) return writer.write(JsonValue());
    return writer.write(to_ordered_json(*record));
  }
};

// A free value: read and written as it is, members sorted by key.
template <>
struct JsonFile<std::optional<JsonValue>> {
  static Result<std::optional<JsonValue>> read(const JsonValue& value) {
    if (value.is_null()) return std::optional<JsonValue>();
    return std::optional<JsonValue>(value);
  }
  static std::optional<JsonValue> missing() { return std::nullopt; }
  static Status write(const std::optional<JsonValue>& value, PrettyWriter& writer) {
    return writer.write(value.value_or(JsonValue()));
  }
};

AppError unreadable_file_error(const std::filesystem::path& path, AppError cause);

// The bytes of a file, or nothing when it or a folder on its way is missing.
Result<std::optional<std::string>> read_existing_file(const std::filesystem::path& path);

// Writes bytes to `target` through a temporary file in its folder.
Status save_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                            unsigned mode = platform::kPublicFileMode);

template <class T>
Result<T> load_json_file(const std::filesystem::path& path) {
  const auto bytes = TRY(read_existing_file(path));
  if (!bytes) return JsonFile<T>::missing();
  auto record = read_json_text<T>(*bytes, &JsonFile<T>::read);
  if (!record) return std::unexpected(unreadable_file_error(path, record.error()));
  return record;
}

template <class T>
Status save_json_file(const std::filesystem::path& target, const T& record,
                      unsigned mode = platform::kPublicFileMode) {
  PrettyWriter writer;
  if (auto written = JsonFile<T>::write(record, writer); !written) return written;
  return save_file_atomically(target, writer.text(), mode);
}

}  // namespace storage
