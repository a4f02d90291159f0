/*
 * Exercises the unpacking of build archives into instance folders, from refusals and limits to
 * progress reports and instances that already exist. Most tests write an archive into a temporary
 * folder, run it through import or unpack_catalog, and compare the result, the reports and the
 * names on disk. An instance is named by the SHA-256 of its archive and holds build.json beside a
 * game folder. A failed import must leave nothing of its own under instances, and an instance that
 * is already there must not be changed.
 */
#include "pack/build_unpack.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pack/unpack_fixture.hpp"
#include "storage/json_store.hpp"
#include "support/descriptor_limit.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::RawZipEntry;
using test_support::UnpackReport;
using test_support::ZipItem;

// The ull suffix matters: 12 << 30 is 12,884,901,888, which does not fit a 32-bit int.
constexpr std::uint64_t k12GiB = 12ull << 30;

// The archive of one case: made by libzip, byte by byte when libzip would
// not write it, or given whole.
struct Archive {
  std::vector<ZipItem> items = {};
  std::vector<RawZipEntry> raw = {};
  test_support::EndRecords raw_end = test_support::EndRecords::as_needed;
  std::string bytes = {};

  // Whole bytes win over raw entries, and raw entries win over libzip items, so a case should fill
  // only one of the three.
  void write(const fs::path& path) const {
    if (!bytes.empty()) {
      test_support::write_file(path, bytes);
    } else if (raw.empty()) {
      test_support::write_zip(path, items);
    } else {
      test_support::write_raw_zip(path, raw, raw_end);
    }
  }
};

// Carries the reports out together with the result, since the reporter is local to the function
// that ran the unpacking.
struct Unpacked {
  Result<pack::Installed> result;
  std::vector<UnpackReport> reports;
};

// The last flag selects the progress scale used after a download, which starts at 76 instead of 5.
Unpacked import(const fs::path& root, const fs::path& archive, bool after_download = false) {
  test_support::RecordingUnpackReporter reporter;
  auto result = pack::import_build_archive(root, archive, {reporter, after_download});
  return {std::move(result), reporter.reports()};
}

Unpacked unpack_catalog(const fs::path& root, const fs::path& archive) {
  test_support::RecordingUnpackReporter reporter;
  auto result = pack::unpack_catalog_build(root, archive, reporter);
  return {std::move(result), reporter.reports()};
}

// Each entry is empty and has its own name, so a large count meets neither the size check nor the
// duplicate check.
std::vector<RawZipEntry> many_files(std::size_t count) {
  std::vector<RawZipEntry> entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back({.name = "config/f" + std::to_string(i)});
  return entries;
}

// The ZIP64 end records of an archive of `entries` entries after a lone
// description: a reader that believed them would make room for every entry.
std::string zip64_claim(std::uint64_t entries) {
  const std::string bytes = test_support::raw_zip_bytes({test_support::raw_description()});
  // An end record without a comment is 22 bytes long. Cutting it off leaves the entry and its
  // directory, to which the ZIP64 records are attached.
  const std::string before = bytes.substr(0, bytes.size() - 22);
  return before + test_support::zip64_end_records(entries, 0, before.size(), before.size());
}

// Puts a valid description first, so that a refusal comes from the entry under test. It counts as
// an entry itself: 50,000 files become 50,001 entries.
std::vector<RawZipEntry> with_description(std::vector<RawZipEntry> entries) {
  entries.insert(entries.begin(), test_support::raw_description());
  return entries;
}

std::vector<ZipItem> described(std::vector<ZipItem> items) {
  items.insert(items.begin(), test_support::description_item());
  return items;
}

std::string padded_description(std::size_t size) {
  std::string json = test_support::kDescriptionJson;
  // The spaces go in just before the closing brace, where JSON ignores them, so the text stays
  // valid at exactly the wanted size. The size must not be below that of the original text, or the
  // unsigned subtraction wraps around.
  json.insert(json.size() - 1, size - json.size(), ' ');
  return json;
}

// Whatever the reason for a refusal, and however late it comes, the root must end up with an empty
// instances folder and nothing else.
TEST(BuildUnpack, RefusedArchivesLeaveOnlyTheInstancesFolder) {
  struct Case {
    const char* label;
    Archive archive;
    std::string error;  // the whole error; empty: any system error
  };
  // The name printed after this prefix is the normalised one: "mods\..\x" is reported as
  // "mods/../x".
  const std::string bad_path = "Некорректный путь в архиве: ";
  const Case cases[] = {
      {"no description", {.items = {{.name = "mods/a.jar", .bytes = "x"}}},
       "В корне ZIP нужен файл harbor.json.: No such file"},
      {"description in a folder", {.items = {{.name = "build/harbor.json", .bytes = test_support::kDescriptionJson}}},
       "В корне ZIP нужен файл harbor.json.: No such file"},
      {"description in another case", {.items = {{.name = "Harbor.json", .bytes = test_support::kDescriptionJson}}},
       "В корне ZIP нужен файл harbor.json.: No such file"},
      {"both descriptions",
       {.items = described({{.name = "corvantis.json", .bytes = test_support::kDescriptionJson}})},
       "В архиве должно быть одно описание сборки."},
      {"the description twice",
       {.raw = {test_support::raw_description(), test_support::raw_description()}},
       "В архиве должно быть одно описание сборки."},
      {"description of 16,385 bytes", {.items = {test_support::description_item(padded_description(16385))}},
       "Описание сборки слишком большое."},
      {"description with a bad CRC",
       {.raw = {{.name = "harbor.json", .data = test_support::kDescriptionJson, .crc = 1}}}, "CRC error"},
      {"description with a bad name",
       {.items = {test_support::description_item(R"({"name":" ","version":"1.20.1"})")}},
       "Укажите название сборки от 1 до 80 символов."},
      {"a Unix link", {.items = described({{.name = "mods/a.jar", .bytes = "/etc/passwd", .unix_mode = 0120777}})},
       "Ссылки в ZIP не поддерживаются."},
      {"a root folder as a file", {.items = described({{.name = "mods", .bytes = "x"}})},
       bad_path + "mods: Ожидалась папка сборки."},
      {"a root file as a folder", {.items = described({{.name = "icon.png/"}})},
       bad_path + "icon.png/: В корне архива допускаются только файлы сборки."},
      {"a root folder in another case", {.items = described({{.name = "Mods/a.jar", .bytes = "x"}})},
       bad_path + "Mods/a.jar: В корне архива допускаются только файлы сборки."},
      {"a way up, with backslashes", {.raw = with_description({{.name = "mods\\..\\x"}})},
       bad_path + "mods/../x: Недопустимый путь."},
      {"an absolute name", {.raw = with_description({{.name = "/mods/x"}})},
       bad_path + "/mods/x: Недопустимый путь."},
      {"a device name", {.items = described({{.name = "config/con", .bytes = "x"}})},
       bad_path + "config/con: Недопустимый путь."},
      {"the same path in another case",
       {.items = described({{.name = "mods/a.jar", .bytes = "x"}, {.name = "mods/A.jar", .bytes = "y"}})},
       "Повтор пути в архиве: mods/A.jar"},
      {"a folder entry over a file entry",
       {.items = described({{.name = "mods/x", .bytes = "x"}, {.name = "mods/x/"}})},
       "Повтор пути в архиве: mods/x/"},
      {"the same path with a backslash",
       {.raw = with_description({{.name = "mods/a.jar"}, {.name = "mods\\a.jar"}})},
       "Повтор пути в архиве: mods/a.jar"},
      {"the same path by the final sigma",
       {.items = described({{.name = "config/ΟΔΟΣ", .bytes = "x"}, {.name = "config/οδος", .bytes = "y"}})},
       "Повтор пути в архиве: config/οδος"},
      {"the same path by a mapping to two characters",
       {.items = described({{.name = "config/\u0130", .bytes = "x"}, {.name = "config/i\u0307", .bytes = "y"}})},
       "Повтор пути в архиве: config/i\u0307"},
      {"stored data longer than declared",
       {.raw = with_description({{.name = "config/a", .data = "0123456789", .declared_size = 4}})},
       "Размер файла в архиве не совпадает с заявленным."},
      {"stored data shorter than declared",
       {.raw = with_description({{.name = "config/a", .data = "0123", .declared_size = 10}})},
       "Размер файла в архиве не совпадает с заявленным."},
      {"deflated data longer than declared",
       {.raw = with_description(
            {{.name = "config/a", .data = std::string(100000, 'a'), .deflate = true, .declared_size = 10}})},
       "Размер файла в архиве не совпадает с заявленным."},
      {"deflated data shorter than declared",
       {.raw = with_description(
            {{.name = "config/a", .data = std::string(100, 'a'), .deflate = true, .declared_size = 100000}})},
       "Размер файла в архиве не совпадает с заявленным."},
      {"12 GiB declared without data",
       {.raw = with_description({{.name = "config/huge", .declared_size = k12GiB}})},
       "Размер файла в архиве не совпадает с заявленным."},
      {"a CRC mismatch", {.raw = with_description({{.name = "config/a", .data = "0123456789", .crc = 1}})},
       "CRC error"},
      {"one byte over 12 GiB declared",
       {.raw = with_description({{.name = "mods/", .declared_size = k12GiB}, {.name = "config/", .declared_size = 1}})},
       "Распакованная сборка должна занимать до 12 ГБ."},
      {"a declared total beyond 64 bits",
       {.raw = with_description({{.name = "mods/", .declared_size = 1}, {.name = "config/", .declared_size = UINT64_MAX}})},
       "Размер сборки превышает допустимый."},
      {"50,001 entries", {.raw = with_description(many_files(50'000))}, "Слишком много файлов в архиве."},
      {"70,000 entries with ZIP64 end records", {.raw = with_description(many_files(69'999))},
       "Слишком много файлов в архиве."},
      {"70,000 entries under a count that wrapped around",
       {.raw = with_description(many_files(69'999)), .raw_end = test_support::EndRecords::wrapped_count},
       "Слишком много файлов в архиве."},
      {"3,000,001 entries claimed by the end records alone", {.bytes = zip64_claim(3'000'001)},
       "Слишком много файлов в архиве."},
      {"a file where a later entry needs a folder",
       {.items = described({{.name = "config/a", .bytes = "x"}, {.name = "config/a/b", .bytes = "y"}})},
       ""},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps what one import leaves behind from hiding or causing the
    // result of another.
    test_support::TempDir dir;
    c.archive.write(dir / "build.zip");
    auto unpacked = import(dir / "root", dir / "build.zip");
    ASSERT_FALSE(unpacked.result) << c.label;
    if (!c.error.empty()) {
      EXPECT_EQ(unpacked.result.error().whole(), c.error) << c.label;
    }
    // The instances folder itself is made before the archive is accepted, so it is expected even
    // after a refusal.
    EXPECT_EQ(test_support::list_names(dir / "root"), std::vector<std::string>{"instances"}) << c.label;
    EXPECT_EQ(test_support::list_names(dir / "root" / "instances"), std::vector<std::string>{})
        << c.label;
  }
}

// A file that cannot be opened and a file that is no ZIP archive give different errors. The first
// names the path and the system's reason.
TEST(BuildUnpack, ArchivesThatAreNoZipOrMissingAreRefused) {
  test_support::TempDir dir;
  auto missing = import(dir / "root", dir / "missing.zip");
  ASSERT_FALSE(missing.result);
  EXPECT_EQ(missing.result.error().whole(),
            "Не удалось открыть ZIP " + (dir / "missing.zip").string() + ": No such file or directory");

  for (const std::string bytes : {"this is no archive", ""}) {
    test_support::write_file(dir / "build.zip", bytes);
    auto refused = import(dir / "root", dir / "build.zip");
    ASSERT_FALSE(refused.result) << bytes.size();
    EXPECT_EQ(refused.result.error().whole(),
              "Сборка должна быть обычным ZIP-архивом.: Not a zip archive")
        << bytes.size();
    EXPECT_EQ(test_support::list_names(dir / "root"), std::vector<std::string>{"instances"});
  }
}

// Entries are unpacked by several workers, yet the error reported must be that of the earliest
// failing entry in the archive, not of the one that happened to fail first in time.
TEST(BuildUnpack, TheFirstFailingEntryWinsWhateverTheWorkersDo) {
  // A bad CRC early and a wrong size late, with many files between them that
  // other workers unpack meanwhile; and the same the other way round.
  auto archive = [](RawZipEntry first, RawZipEntry last) {
    std::vector<RawZipEntry> entries = {test_support::raw_description(), std::move(first)};
    // Two hundred compressed files between the two bad entries give the workers something to do,
    // so the late failure can be reached while earlier entries are still in progress.
    for (int i = 0; i < 200; ++i) {
      entries.push_back({.name = "config/f" + std::to_string(i), .data = std::string(5000, 'x'), .deflate = true});
    }
    entries.push_back(std::move(last));
    return entries;
  };
  const RawZipEntry bad_crc{.name = "config/crc", .data = "0123456789", .crc = 1};
  const RawZipEntry bad_size{.name = "config/size", .data = "0123", .declared_size = 10};
  // Timing between workers varies from run to run, so the same pair of archives is tried three
  // times.
  for (int round = 0; round < 3; ++round) {
    test_support::TempDir dir;
    test_support::write_raw_zip(dir / "a.zip", archive(bad_crc, bad_size));
    // The same two entries swapped: the size error now comes first and must win, which rules out a
    // fixed preference for one kind of error.
    test_support::write_raw_zip(dir / "b.zip", archive(bad_size, bad_crc));
    auto a = import(dir / "root", dir / "a.zip");
    auto b = import(dir / "root", dir / "b.zip");
    ASSERT_FALSE(a.result);
    ASSERT_FALSE(b.result);
    EXPECT_EQ(a.result.error().whole(), "CRC error");
    EXPECT_EQ(b.result.error().whole(), "Размер файла в архиве не совпадает с заявленным.");
    EXPECT_EQ(test_support::list_names(dir / "root" / "instances"), std::vector<std::string>{});
  }
}

// A tree nested deeper than the descriptors the process may hold is
// unpacked before a later entry fails; the temporary folder still goes.
TEST(BuildUnpack, AFailureAfterADeepTreeLeavesNoTemporaryFolder) {
  test_support::TempDir dir;
  std::string deep = "config";
  // Adds 300 nested folders, far more than the 64 descriptors allowed below, so a removal that
  // kept one open for each level would run out.
  for (int level = 0; level < 300; ++level) deep += "/d";
  test_support::write_raw_zip(dir / "deep.zip",
                              {test_support::raw_description(),
                               {.name = deep + "/f", .data = "x"},
                               {.name = "config/crc", .data = "0123456789", .crc = 1}});
  test_support::RecordingUnpackReporter reporter;
  // The limit lives only inside this lambda. It covers the import and its clean-up, and is lifted
  // before the checks list the folder.
  auto result = [&] {
    const test_support::DescriptorLimit limit(64);
    // A single worker takes the entries in archive order, so the deep tree exists by the time the
    // bad CRC is met.
    return pack::import_build_archive(dir / "root", dir / "deep.zip", {reporter, false},
                                      {.workers = 1});
  }();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().whole(), "CRC error");
  EXPECT_EQ(test_support::list_names(dir / "root" / "instances"), std::vector<std::string>{});
}

// One archive with nearly every accepted kind of entry: explicit folders, a stored file, a
// backslash in a name, a description name below the root, and packs both as folders and as ZIP
// files.
TEST(BuildUnpack, AcceptedEntriesLandInTheGameFolderWithTheRecordBeside) {
  test_support::TempDir dir;
  test_support::write_zip(
      dir / "build.zip",
      {{.name = "mods/"},
       {.name = "harbor.json", .bytes = R"({"name":"  Orchid Dawn ","version":"1.20.1-forge-47.2.0"})"},
       {.name = "mods/a.jar", .bytes = std::string(300000, 'a')},
       {.name = "mods/B.JAR", .bytes = "b", .deflate = false},
       {.name = "mods\\c.jar", .bytes = "c"},
       {.name = "config/harbor.json", .bytes = "{}"},
       {.name = "saves/World/"},
       {.name = "saves/World/level.dat", .bytes = "level"},
       {.name = "resourcepacks/Pack/pack.mcmeta", .bytes = "{}"},
       {.name = "resourcepacks/b.Zip", .bytes = "zip"},
       {.name = "shaderpacks/s.zip", .bytes = "zip"},
       {.name = "options.txt", .bytes = "fov:90"},
       {.name = "tv-cache/"}});
  // The identifier is the digest of the archive file, so the expected folder name can be computed
  // before unpacking.
  const std::string id = test_support::file_sha256(dir / "build.zip");

  auto unpacked = unpack_catalog(dir / "staging", dir / "build.zip");
  ASSERT_TRUE(unpacked.result) << unpacked.result.error().whole();
  // The three mods are a.jar, B.JAR and c.jar, so the extension is matched in either case and the
  // backslash name counts. The resource packs are the folder with pack.mcmeta and b.Zip. The build
  // name keeps its outer spaces.
  const pack::Installed expected{.id = id,
                                 .build = {"  Orchid Dawn ", "1.20.1-forge-47.2.0"},
                                 .mods = 3,
                                 .worlds = 1,
                                 .resourcepacks = 2,
                                 .shaderpacks = 1};
  EXPECT_EQ(*unpacked.result, expected);

  const fs::path instance = dir / "staging" / "instances" / id;
  EXPECT_EQ(test_support::list_names(dir / "staging" / "instances"), std::vector<std::string>{id});
  EXPECT_EQ(test_support::list_names(instance), (std::vector<std::string>{"build.json", "game"}));
  const std::string stored = test_support::read_file(instance / "build.json");
  // Fixes the layout of the stored file as well as its content: indented by two spaces, with the
  // id as the first field.
  EXPECT_TRUE(stored.starts_with("{\n  \"id\": \"" + id + "\",\n  \"build\": {\n")) << stored;
  // Read as an optional record, because the file may also hold null.
  EXPECT_EQ(storage::load_json_file<std::optional<pack::Installed>>(instance / "build.json").value(),
            expected);

  const fs::path game = instance / "game";
  // The root description is not copied into the game folder; its content lives on in build.json.
  // The empty tv-cache folder exists because the archive has an entry for it.
  EXPECT_EQ(test_support::list_names(game),
            (std::vector<std::string>{"config", "mods", "options.txt", "resourcepacks", "saves",
                                      "shaderpacks", "tv-cache"}));
  // The names come in byte order, where capitals sort before small letters.
  EXPECT_EQ(test_support::list_names(game / "mods"), (std::vector<std::string>{"B.JAR", "a.jar", "c.jar"}));
  EXPECT_EQ(test_support::read_file(game / "mods" / "a.jar"), std::string(300000, 'a'));
  // Below the root, harbor.json is an ordinary file and is unpacked unchanged.
  EXPECT_EQ(test_support::read_file(game / "config" / "harbor.json"), "{}");
  EXPECT_EQ(test_support::read_file(game / "saves" / "World" / "level.dat"), "level");
  // The archive has 13 entries, fewer than the 25 that bring another unpacking report, so there is
  // just one at 10. The catalog path ends with a text of its own, different from that of an
  // import.
  EXPECT_EQ(unpacked.reports, (std::vector<UnpackReport>{{"Проверяем архив", 5},
                                                         {"Распаковываем сборку", 10},
                                                         {"Файлы сборки готовы", 100}}));
}

// Each limit is met exactly and must still pass: 16,384 bytes of description, 80 characters of
// name, 12 GiB in all, and 49,999 files with the description making 50,000 entries.
TEST(BuildUnpack, LimitsAreInclusiveAndTheOlderDescriptionCounts) {
  std::string name80;
  for (int i = 0; i < 80; ++i) name80 += "ж";
  struct Case {
    const char* label;
    Archive archive;
  };
  // The 12 GiB are declared by a folder entry, which adds to the total but has no data to compare
  // with its size. The link-like attributes pass because the entries say they were made on a
  // system other than Unix, where those bits do not mean a symbolic link.
  const Case cases[] = {
      {"only corvantis.json", {.items = {{.name = "corvantis.json", .bytes = test_support::kDescriptionJson}}}},
      {"description of 16,384 bytes", {.items = {test_support::description_item(padded_description(16384))}}},
      {"name of 80 Cyrillic letters",
       {.items = {test_support::description_item(R"({"name":")" + name80 + R"(","version":"1.20.1"})")}}},
      {"12 GiB declared in all", {.raw = with_description({{.name = "mods/", .declared_size = k12GiB}})}},
      {"50,000 entries", {.raw = with_description(many_files(49'999))}},
      {"a name in code page 437",
       {.raw = with_description({{.name = "config/\x80\x94.txt", .data = "x", .utf8_name = false}})}},
      {"files made on Windows and DOS with link-like attributes",
       {.raw = with_description({{.name = "config/a", .data = "x", .host_system = 10, .external_attributes = 0120777u << 16},
                                 {.name = "config/b", .data = "y", .host_system = 0, .external_attributes = 0xA0000000u}})}},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    c.archive.write(dir / "build.zip");
    auto unpacked = import(dir / "root", dir / "build.zip");
    ASSERT_TRUE(unpacked.result) << c.label << ": " << unpacked.result.error().whole();
    EXPECT_TRUE(fs::is_directory(dir / "root" / "instances" / unpacked.result->id / "game")) << c.label;
  }
  // The loop only shows that such a name is accepted. Here the result is read back: without the
  // UTF-8 flag, bytes 0x80 and 0x94 are code page 437 for Ç and ö.
  test_support::TempDir dir;
  test_support::write_raw_zip(dir / "cp437.zip",
                              with_description({{.name = "config/\x80\x94.txt", .data = "x", .utf8_name = false}}));
  auto cp437 = import(dir / "root", dir / "cp437.zip");
  ASSERT_TRUE(cp437.result);
  EXPECT_EQ(test_support::list_names(dir / "root" / "instances" / cp437.result->id / "game" / "config"),
            std::vector<std::string>{"Çö.txt"});
}

// The game folder is made even when no entry needs it. That matters for a later import of the same
// archive, which treats an instance without this folder as damaged.
TEST(BuildUnpack, DescriptionOnlyGivesAnEmptyGameFolder) {
  test_support::TempDir dir;
  test_support::write_zip(dir / "build.zip", {test_support::description_item()});
  auto unpacked = import(dir / "root", dir / "build.zip");
  ASSERT_TRUE(unpacked.result) << unpacked.result.error().whole();
  const fs::path instance = dir / "root" / "instances" / unpacked.result->id;
  EXPECT_TRUE(test_support::list_names(instance / "game").empty());
  EXPECT_EQ(unpacked.result->mods + unpacked.result->worlds + unpacked.result->resourcepacks +
                unpacked.result->shaderpacks,
            0u);
}

// Reports come at the first entry and then at every 25th after it. For 100 entries an import gives
// 10, 31, 52 and 73, and after a download the same points are squeezed into 77, 82, 88 and 93. The
// final 100 is reported separately.
TEST(BuildUnpack, ProgressComesAfterEvery25thEntryOnTheCallersScale) {
  struct Case {
    const char* label;
    std::size_t files;  // entries besides the description, which comes last
    bool after_download;
    std::vector<UnpackReport> reports;
  };
  const Case cases[] = {
      {"the description only", 0, false, {{"Проверяем архив", 5}, {"Сборка установлена", 100}}},
      {"the description only, after a download", 0, true,
       {{"Проверяем архив", 76}, {"Сборка установлена", 100}}},
      {"a file first", 1, false,
       {{"Проверяем архив", 5}, {"Распаковываем сборку", 10}, {"Сборка установлена", 100}}},
      {"a file first, after a download", 1, true,
       {{"Проверяем архив", 76}, {"Распаковываем сборку", 77}, {"Сборка установлена", 100}}},
      {"a hundred entries", 99, false,
       {{"Проверяем архив", 5},
        {"Распаковываем сборку", 10},
        {"Распаковываем сборку", 31},
        {"Распаковываем сборку", 52},
        {"Распаковываем сборку", 73},
        {"Сборка установлена", 100}}},
      {"a hundred entries, after a download", 99, true,
       {{"Проверяем архив", 76},
        {"Распаковываем сборку", 77},
        {"Распаковываем сборку", 82},
        {"Распаковываем сборку", 88},
        {"Распаковываем сборку", 93},
        {"Сборка установлена", 100}}},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    std::vector<RawZipEntry> entries = many_files(c.files);
    // The description goes last because it brings no unpacking report, as the rows without files
    // show; in first place it would take the position of the first one.
    entries.push_back(test_support::raw_description());
    test_support::write_raw_zip(dir / "build.zip", entries);
    auto unpacked = import(dir / "root", dir / "build.zip", c.after_download);
    ASSERT_TRUE(unpacked.result) << c.label << ": " << unpacked.result.error().whole();
    EXPECT_EQ(unpacked.reports, c.reports) << c.label;
  }
}

// An instance named by the archive's digest, made beforehand.
struct ExistingInstance {
  // The folder is declared first because the archive path below is initialised from it.
  test_support::TempDir dir;
  fs::path archive = dir / "build.zip";
  std::string id;
  fs::path instance;
  pack::Installed stored;

  ExistingInstance() {
    // Not even a ZIP archive: an instance that is there must not open it.
    test_support::write_file(archive, "not a zip at all");
    // The digest can be taken of any file, ZIP or not, so the import looks for exactly the folder
    // that is made here.
    id = test_support::file_sha256(archive);
    instance = dir / "root" / "instances" / id;
    // These counts cannot come from the archive, so a result that equals them must have been read
    // from build.json.
    stored = {.id = id, .build = {"Stored", "1.20.1"}, .mods = 7, .worlds = 1, .resourcepacks = 0, .shaderpacks = 2};
    fs::create_directories(instance / "game");
    // Saved through an optional, the same form in which the record is read back.
    EXPECT_TRUE(storage::save_json_file(instance / "build.json", std::optional(stored)));
  }
};

TEST(BuildUnpack, AnInstanceThatIsThereIsReturnedWithoutOpeningTheArchive) {
  ExistingInstance existing;
  auto unpacked = import(existing.dir / "root", existing.archive);
  ASSERT_TRUE(unpacked.result) << unpacked.result.error().whole();
  EXPECT_EQ(*unpacked.result, existing.stored);
  // Only the checking report appears. The import returns before any unpacking and does not report
  // 100.
  EXPECT_EQ(unpacked.reports, (std::vector<UnpackReport>{{"Проверяем архив", 5}}));
}

// A damaged instance ends the import with an error. It is neither repaired from the archive nor
// overwritten, and each way of damaging it has its own expected message.
TEST(BuildUnpack, ADamagedInstanceIsNeitherRepairedNorReplaced) {
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas in the table capture nothing and work
    // only on the instance they are given.
    void (*damage)(const ExistingInstance&);
    std::string error;  // the start of the error
  };
  const Case cases[] = {
      {"no build.json", [](const ExistingInstance& e) { fs::remove(e.instance / "build.json"); },
       "В установленной сборке отсутствует описание."},
      {"build.json holding null",
       [](const ExistingInstance& e) { test_support::write_file(e.instance / "build.json", "null"); },
       "В установленной сборке отсутствует описание."},
      {"build.json of another id",
       [](const ExistingInstance& e) {
         // The record is valid in itself but carries an id other than its folder's name, which
         // counts as damage.
         auto other = e.stored;
         other.id = std::string(64, 'a');
         EXPECT_TRUE(storage::save_json_file(e.instance / "build.json", std::optional(other)));
       },
       "Каталог сборки повреждён."},
      {"no game folder", [](const ExistingInstance& e) { fs::remove(e.instance / "game"); },
       "Каталог сборки повреждён."},
      {"game is a file",
       [](const ExistingInstance& e) {
         // The game folder is empty here, so a plain remove can delete it and make room for a file
         // of the same name.
         fs::remove(e.instance / "game");
         test_support::write_file(e.instance / "game", "x");
       },
       "Каталог сборки повреждён."},
      {"build.json that is no record",
       [](const ExistingInstance& e) { test_support::write_file(e.instance / "build.json", "{"); },
       "Не читается файл "},
  };
  for (const auto& c : cases) {
    ExistingInstance existing;
    c.damage(existing);
    // Taken after the damage, so the later comparison shows that the import itself added and
    // removed nothing.
    const auto before = test_support::list_names(existing.instance);
    auto unpacked = import(existing.dir / "root", existing.archive);
    ASSERT_FALSE(unpacked.result) << c.label;
    EXPECT_TRUE(unpacked.result.error().whole().starts_with(c.error))
        << c.label << ": " << unpacked.result.error().whole();
    EXPECT_EQ(test_support::list_names(existing.instance), before) << c.label;
    // The damaged instance must also be the only name left, without a temporary folder next to it.
    EXPECT_EQ(test_support::list_names(existing.dir / "root" / "instances"), std::vector<std::string>{existing.id})
        << c.label;
  }
}

// A regular file at the instance's path does not count as an existing instance. The archive is
// unpacked, and the failure comes only when the finished folder should take that name.
TEST(BuildUnpack, AFileInTheInstancesPlaceStopsTheRenameAndStays) {
  test_support::TempDir dir;
  test_support::write_zip(dir / "build.zip", described({{.name = "mods/a.jar", .bytes = "x"}}));
  const std::string id = test_support::file_sha256(dir / "build.zip");
  // The file is named by the archive's own digest, the very name the finished folder needs.
  test_support::write_file(dir / "root" / "instances" / id, "in the way");
  auto unpacked = import(dir / "root", dir / "build.zip");
  ASSERT_FALSE(unpacked.result);
  EXPECT_EQ(unpacked.result.error().whole(), "Не удалось сохранить установленную сборку.: File exists");
  // The file is now the only name under instances, so the temporary folder was removed, and the
  // next check shows that its content is untouched.
  EXPECT_EQ(test_support::list_names(dir / "root" / "instances"), std::vector<std::string>{id});
  EXPECT_EQ(test_support::read_file(dir / "root" / "instances" / id), "in the way");
}

}  // namespace
