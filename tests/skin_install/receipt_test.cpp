/*
 * Tests how the skin loader receipt is saved and loaded as an optional record. A missing file and
 * a stored null both load as no receipt, while contents of a wrong shape are an error that names
 * the file. Unlike a record with defaults, a receipt with a missing member is refused.
 */
#include "skin_install/receipt.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/golden.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using skin_install::Receipt;
using StoredReceipt = std::optional<Receipt>;

// The digest has 128 hex digits in mixed case, and the round trip has to keep the capitals as they
// are.
const Receipt kReceipt{"modrinth:customskinloader/15.0.1-fabric", "fabric",
                       std::string(64, 'a') + std::string(64, 'F')};

TEST(SkinLoaderReceipt, StoredFileRoundTripsInItsPrettyForm) {
  test_support::TempDir dir;
  const fs::path path = dir / "game" / skin_install::kReceiptFileName;
  ASSERT_TRUE(storage::save_json_file(path, StoredReceipt(kReceipt)));
  EXPECT_GOLDEN("skin-loader-receipt.json", test_support::read_file(path));

  auto loaded = storage::load_json_file<StoredReceipt>(path);
  ASSERT_TRUE(loaded) << loaded.error().whole();
  EXPECT_EQ(*loaded, kReceipt);
}

TEST(SkinLoaderReceipt, FileContentsAndWhatTheyReadAs) {
  struct Case {
    std::string text;                   // empty: no file at all
    // The two levels of optional differ: StoredReceipt() means a successful load that finds no
    // receipt, nullopt a load that fails.
    std::optional<StoredReceipt> read;  // nullopt: the load fails
    std::string error;
  };
  // An array is read in the order selection, runtime, sha512. Unknown members are ignored. The
  // text "h" is accepted as sha512, so loading checks the type and not the form of a digest.
  const Case cases[] = {
      {"", StoredReceipt(), ""},
      {" null\n", StoredReceipt(), ""},
      {R"(["s","r","h"])", Receipt{"s", "r", "h"}, ""},
      {R"({"sha512":"h","extra":{},"runtime":"r","selection":"s"})", Receipt{"s", "r", "h"}, ""},
      {R"({"selection":"s","runtime":"r"})", std::nullopt, "missing field `sha512`"},
      {R"({"selection":"s","runtime":null,"sha512":"h"})", std::nullopt,
       "invalid type: null, expected a string"},
      {R"(["s","r","h","x"])", std::nullopt,
       "invalid length 4, expected struct Receipt with 3 elements"},
      {"true", std::nullopt, "invalid type: boolean `true`, expected struct Receipt"},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so the first row really finds no file.
    test_support::TempDir dir;
    const fs::path path = dir / skin_install::kReceiptFileName;
    if (!c.text.empty()) test_support::write_file(path, c.text);
    auto loaded = storage::load_json_file<StoredReceipt>(path);
    if (c.read) {
      ASSERT_TRUE(loaded) << c.text << ": " << loaded.error().whole();
      EXPECT_EQ(*loaded, *c.read) << c.text;
    } else {
      ASSERT_FALSE(loaded) << c.text;
      EXPECT_EQ(loaded.error().whole(), "Не читается файл " + path.string() + ": " + c.error);
    }
  }
}

}  // namespace
