/*
 * Compares a test's output byte for byte with a stored file, or writes that file when the update
 * variable is set. Problems come back as an AssertionResult, so the calling expectation reports
 * them with both texts.
 */
#include "support/golden.hpp"

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace test_support {

::testing::AssertionResult matches_golden(std::string_view name, std::string_view actual) {
  const char* folder = std::getenv("TORVISH_GOLDEN_DIR");
  if (folder == nullptr) return ::testing::AssertionFailure() << "TORVISH_GOLDEN_DIR is not set";
  const auto path = std::filesystem::path(folder) / name;
  // Only the exact value "1" turns on rewriting. It comes before the existence check, so a new
  // golden file can be created this way.
  if (const char* update = std::getenv("TORVISH_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    write_file(path, actual);
    return ::testing::AssertionSuccess();
  }
  if (!std::filesystem::exists(path)) {
    return ::testing::AssertionFailure() << "missing golden file " << path
                                         << "; run with TORVISH_UPDATE_GOLDEN=1 to create it";
  }
  const std::string expected = read_file(path);
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "output differs from " << path << "\n--- expected\n"
                                       << expected << "\n--- actual\n" << actual;
}

}  // namespace test_support
