/*
 * Runs validate_settings over tables of records under Windows and Linux rules. Each test hands
 * expect_cases a platform and its rows; the helper passes the same machine memory for each row and
 * compares either acceptance or the exact message. The platform argument selects path syntax and
 * Java names, so both sets of rows run on one host. The last test fixes the memory range and the
 * order of the checks.
 */
#include "settings/validation.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

constexpr const char* kPaths = "Укажите полные пути к архиву и каталогу Minecraft.";
// Each system names its own Java files.
constexpr const char* kJava = "Укажите полный путь к javaw.exe или java.exe.";
constexpr const char* kLinuxJava = "Укажите полный путь к java.";
constexpr const char* kMemory = "Объём памяти должен быть в пределах доступного диапазона.";
// The upper limit handed to the validator. Memory equal to it is accepted, 8193 is not.
constexpr std::uint32_t kMachineMemory = 8192;

struct Case {
  settings::Settings settings;
  const char* error;  // nullptr: accepted
};

// Has to return void because ASSERT_FALSE leaves the function with a plain return. A row accepted
// by mistake therefore ends the rest of its table.
void expect_cases(const platform::Platform& system, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    const auto checked = settings::validate_settings(c.settings, kMachineMemory, system);
    // All four fields go into the label, because a failure is reported at a line of this helper
    // and not at the row.
    const std::string label = c.settings.archive.string() + " | " + c.settings.minecraft.string() +
                              " | " + c.settings.java.string() + " | " +
                              std::to_string(c.settings.memory);
    if (c.error == nullptr) {
      // The streamed text is built only on failure, so error() is not called on a result that
      // holds a value.
      EXPECT_TRUE(checked) << label << ": " << checked.error().whole();
    } else {
      ASSERT_FALSE(checked) << label;
      EXPECT_EQ(checked.error().whole(), c.error) << label;
    }
  }
}

TEST(ValidateSettings, WindowsPathRulesAndJavaNames) {
  const std::string mc = "C:\\Users\\u\\AppData\\Roaming\\.minecraft";
  // A full path needs a drive followed by a separator, or one of the forms that start with two
  // backslashes. C:games is relative to the drive's current folder, and \games lacks the drive.
  // Java may be a bare name or a full path, but not a relative path with folders. Its name is
  // compared with case, and a separator at the end does not matter.
  expect_cases(platform::windows_x64(),
               {
                   {{"C:/games/pack.zip", mc, "javaw.exe", 4096}, nullptr},
                   {{"\\\\server\\share\\pack.zip", mc, "java.exe", 4096}, nullptr},
                   {{"\\\\?\\C:\\pack.zip", "d:\\mc", "C:\\jdk\\bin\\javaw.exe", 4096}, nullptr},
                   {{"C:games\\pack.zip", mc, "javaw.exe", 4096}, kPaths},
                   {{"\\games\\pack.zip", mc, "javaw.exe", 4096}, kPaths},
                   {{"/games/pack.zip", mc, "javaw.exe", 4096}, kPaths},
                   {{"C:/games/pack.zip", ".minecraft", "javaw.exe", 4096}, kPaths},
                   {{"C:/games/pack.zip", "C:", "javaw.exe", 4096}, kPaths},
                   {{"C:/games/pack.zip", mc, "javaw.exe\\", 4096}, nullptr},
                   {{"C:/games/pack.zip", mc, "javaw.exe/", 4096}, nullptr},
                   {{"C:/games/pack.zip", mc, "JAVAW.EXE", 4096}, kJava},
                   {{"C:/games/pack.zip", mc, "javaw", 4096}, kJava},
                   {{"C:/games/pack.zip", mc, "java", 4096}, kJava},
                   {{"C:/games/pack.zip", mc, "bin\\javaw.exe", 4096}, kJava},
                   {{"C:/games/pack.zip", mc, "\\javaw.exe", 4096}, kJava},
                   {{"C:/games/pack.zip", mc, "", 4096}, kJava},
               });
}

TEST(ValidateSettings, LinuxPathRulesAndJavaNames) {
  // A path is full when it starts with a slash, so C:/games/pack.zip counts as relative here. The
  // name java is matched with case.
  expect_cases(platform::linux_x64(),
               {
                   {{"/home/u/pack.zip", "/home/u/.minecraft", "java", 4096}, nullptr},
                   {{"/home/u/pack.zip", "/home/u/.minecraft", "java/", 4096}, nullptr},
                   {{"/home/u/pack.zip", "/home/u/.minecraft", "/usr/bin/java", 4096}, nullptr},
                   {{"C:/games/pack.zip", "/home/u/.minecraft", "java", 4096}, kPaths},
                   {{"home/u/pack.zip", "/home/u/.minecraft", "java", 4096}, kPaths},
                   {{"/home/u/pack.zip", "", "java", 4096}, kPaths},
                   {{"/home/u/pack.zip", "/home/u/.minecraft", "javaw.exe", 4096}, kLinuxJava},
                   {{"/home/u/pack.zip", "/home/u/.minecraft", "Java", 4096}, kLinuxJava},
                   {{"/home/u/pack.zip", "/home/u/.minecraft", "bin/java", 4096}, kLinuxJava},
               });
}

TEST(ValidateSettings, MemoryBoundsAreInclusiveAndChecksRunInOrder) {
  for (const auto& system : {platform::windows_x64(), platform::linux_x64()}) {
    const std::string root = system.path_rules == platform::PathRules::windows ? "C:/" : "/";
    const std::string java = system.game_java_file;
    const char* const java_error =
        system.path_rules == platform::PathRules::windows ? kJava : kLinuxJava;
    // Memory runs from 1024 to 8192 with both ends included. The last two rows break several rules
    // at once: a bad path is reported before a bad Java name, and a bad Java name before bad
    // memory.
    expect_cases(system, {
                             {{root + "pack.zip", root + "mc", java, 1023}, kMemory},
                             {{root + "pack.zip", root + "mc", java, 1024}, nullptr},
                             {{root + "pack.zip", root + "mc", java, kMachineMemory}, nullptr},
                             {{root + "pack.zip", root + "mc", java, kMachineMemory + 1}, kMemory},
                             {{root + "pack.zip", root + "mc", java, 0}, kMemory},
                             {{"pack.zip", root + "mc", "JAVA", 0}, kPaths},
                             {{root + "pack.zip", root + "mc", "JAVA", 0}, java_error},
                         });
  }
}

}  // namespace
