/*
 * Checks how key and value text is rewritten, first on strings and then on files.
 * rewrite_key_values drops the lines whose key is among the given pairs, keeps the others in order
 * and appends the pairs; update_key_value_file applies this to a file, creating it if needed. The
 * caller chooses the separator in both.
 */
#include "server/jobs/key_value_file.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_dir.hpp"

namespace {

using server::KeyValue;
using test_support::read_file;
using test_support::write_file;

// Pairs are appended in this order, so renderDistance comes before fov even where the old text had
// only fov.
const std::vector<KeyValue> kOptions{{"renderDistance", "32"}, {"fov", "0.5"}};

TEST(KeyValueRewrite, KeepsOtherLinesInOrderAndPutsTheGivenKeysLast) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // A key is the exact text before the first separator. So " fov" and "FOV" are not fov, and
  // "key:fov:1" has the key "key". A CR is dropped only as part of a CRLF.
  const Case cases[] = {
      {"empty text", "", "renderDistance:32\nfov:0.5\n"},
      {"old values dropped, CRLF becomes LF", "a:1\r\nrenderDistance:12\r\nb:2\r\nfov:0.25\r\n",
       "a:1\nb:2\nrenderDistance:32\nfov:0.5\n"},
      {"last line without an ending", "a:1\nfov:1", "a:1\nrenderDistance:32\nfov:0.5\n"},
      {"a key twice goes twice", "fov:1\nfov:2\nc:3\n", "c:3\nrenderDistance:32\nfov:0.5\n"},
      {"blank, case and separator-free lines stay", " fov:1\nFOV:2\n\nnoseparator\n",
       " fov:1\nFOV:2\n\nnoseparator\nrenderDistance:32\nfov:0.5\n"},
      {"only the first separator splits", "key:fov:1\nfov:x:y\n",
       "key:fov:1\nrenderDistance:32\nfov:0.5\n"},
      {"a lone CR inside a line stays", "a:1\rb\n", "a:1\rb\nrenderDistance:32\nfov:0.5\n"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(server::rewrite_key_values(test.text, ':', kOptions), test.expected) << test.name;
  }
}

TEST(KeyValueRewrite, TheSeparatorDecidesWhatAKeyIs) {
  const std::vector<KeyValue> pairs{{"shaderPack", "x.zip"}};
  // With '=' as separator, "shaderPack:old" holds no key at all and stays, while
  // "shaderPack=old.zip" is replaced.
  EXPECT_EQ(server::rewrite_key_values("shaderPack=old.zip\nshaderPack:old\n", '=', pairs),
            "shaderPack:old\nshaderPack=x.zip\n");
}

TEST(KeyValueFile, AMissingFileAndFolderAreCreated) {
  test_support::TempDir dir;
  const auto path = dir / "config" / "oculus.properties";
  const std::vector<KeyValue> pairs{{"shaderPack", "ComplementaryReimagined_r5.3.zip"},
                                    {"enableShaders", "true"}};
  ASSERT_TRUE(server::update_key_value_file(path, '=', pairs));
  EXPECT_EQ(read_file(path), "shaderPack=ComplementaryReimagined_r5.3.zip\nenableShaders=true\n");
  // The folder holds just the target, so no helper file is left beside it.
  EXPECT_EQ(test_support::list_names(dir / "config"), std::vector<std::string>{"oculus.properties"});
}

TEST(KeyValueFile, TextThatIsNotUtf8IsRefusedAndTheFileStaysAsItWas) {
  test_support::TempDir dir;
  const auto path = dir / "options.txt";
  // The byte 0xff can't occur in UTF-8. The second line is valid and has a given key, yet it must
  // not be rewritten either.
  const std::string bytes = "lang:\xff\xfe\nfov:1\n";
  write_file(path, bytes);
  auto updated = server::update_key_value_file(path, ':', kOptions);
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().whole(), "Файл " + path.string() + " не в кодировке UTF-8.");
  EXPECT_EQ(read_file(path), bytes);
  EXPECT_EQ(test_support::list_names(dir.path()), std::vector<std::string>{"options.txt"});
}

}  // namespace
