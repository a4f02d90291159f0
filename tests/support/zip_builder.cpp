/*
 * Writes a list of items as a ZIP archive with libzip, to a given path or, by way of a file in a
 * temporary folder, as a string of bytes.
 */
#include "support/zip_builder.hpp"

#include <zip.h>

#include <stdexcept>

#include "support/temp_dir.hpp"

namespace test_support {

void write_zip(const std::filesystem::path& path, const std::vector<ZipItem>& items) {
  std::filesystem::create_directories(path.parent_path());
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& item : items) {
    zip_int64_t index = -1;
    if (item.name.ends_with('/')) {
      index = zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The source only borrows the item's bytes (last argument 0), and libzip reads them in
      // zip_close, so `items` must stay unchanged until then.
      zip_source_t* source = zip_source_buffer(archive, item.bytes.data(), item.bytes.size(), 0);
      index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      // zip_file_add takes the source over only when it succeeds; after a failure it is still ours
      // to free.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) throw std::runtime_error("cannot add " + item.name);
    const auto entry = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(archive, entry, item.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (item.unix_mode != 0) {
      // A Unix mode sits in the upper 16 bits of the attributes: 0120777 is 0xA1FF and becomes
      // 0xA1FF0000.
      zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, item.unix_mode << 16);
    }
  }
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so it has to be discarded to be freed.
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string zip_bytes(const std::vector<ZipItem>& items) {
  TempDir dir;
  write_zip(dir / "archive.zip", items);
  return read_file(dir / "archive.zip");
}

}  // namespace test_support
