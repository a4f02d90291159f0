/*
 * Gives tests a temporary folder of their own and simple helpers to write, read, list and search
 * files. The helpers throw on failure, while the folder's clean-up ignores errors because it runs
 * in a destructor.
 */
#include "support/temp_dir.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/system.hpp"

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  // The random part keeps tests that run at the same time out of each other's folders.
  auto suffix = platform::random_alphanumeric(10);
  if (!suffix) throw std::runtime_error("no random source for a test folder");
  path_ = fs::temp_directory_path() / ("torvish-test-" + *suffix);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; open them up before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder is visited before the iterator enters it, so the added rights apply in time for the
    // descent. Links are left out because changing permissions follows them, perhaps to a target
    // outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, std::string_view bytes) {
  // A bare file name has no parent, and there is no folder to create.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> list_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The order of directory iteration is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> files_holding(const std::filesystem::path& folder, std::string_view text) {
  std::string wide;
  // A zero byte after each character gives little-endian UTF-16: "ab" becomes 61 00 62 00. This
  // holds for ASCII only.
  for (const char c : text) wide += {c, '\0'};
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string bytes = read_file(entry.path());
    if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

}  // namespace test_support
