#pragma once
// A fresh folder under the system temporary folder, removed with its tree
// when the test ends.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path`, creating its folders.
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> list_names(const std::filesystem::path& folder);
// Every file in the tree of `folder` that holds the ASCII `text` as UTF-8 or
// as UTF-16 (the form in which the web view stores page texts).
std::vector<std::string> files_holding(const std::filesystem::path& folder, std::string_view text);

}  // namespace test_support
