/*
 * The reporter locks around both writing and reading, so reports may arrive from one thread while
 * another asks for them. The two description helpers put the same JSON under the same entry name,
 * one for each zip writer's entry type.
 */
#pragma once
// What the unpacking tests share: a reporter that keeps every report, the
// description entry, and a root folder to unpack into.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "pack/build_unpack.hpp"
#include "platform/digest.hpp"
#include "support/raw_zip_writer.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace test_support {

using UnpackReport = std::pair<std::string, int>;

class RecordingUnpackReporter final : public pack::UnpackReporter {
 public:
  void report(std::string_view message, std::uint8_t percent) override {
    const std::lock_guard lock(mutex_);
    // The view may point into a buffer that ends with the call, so the text is copied; the
    // percentage is widened to int to match the pair.
    reports_.emplace_back(std::string(message), percent);
  }
  std::vector<UnpackReport> reports() const {
    const std::lock_guard lock(mutex_);
    // This is a copy made under the lock, so the caller can walk it while more reports come in.
    return reports_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<UnpackReport> reports_;
};

inline const std::string kDescriptionJson = R"({"name":"Orchid","version":"1.20.1"})";

inline ZipItem description_item(std::string json = kDescriptionJson) {
  return {.name = "harbor.json", .bytes = std::move(json)};
}

inline RawZipEntry raw_description(std::string json = kDescriptionJson) {
  return {.name = "harbor.json", .data = std::move(json)};
}

inline std::string file_sha256(const std::filesystem::path& path) {
  return platform::hex_digest(platform::DigestKind::sha256, read_file(path));
}

}  // namespace test_support
