/*
 * Writes the sources into a temporary folder, runs javac on them all in one call and reads the
 * resulting class files into memory, so nothing on disk is needed afterwards.
 */
#include "support/java_classes.hpp"

#include <gtest/gtest.h>

#include "platform/open_file.hpp"
#include "platform/process.hpp"
#include "support/temp_dir.hpp"

namespace test_support {

namespace fs = std::filesystem;

std::map<std::string, std::string> compile_java(const std::vector<JavaSource>& sources) {
  TempDir dir;
  std::vector<std::string> arguments = {"javac", "-d", (dir / "classes").string()};
  for (const auto& source : sources) {
    write_file(dir / "src" / source.path, source.text);
    arguments.push_back((dir / "src" / source.path).string());
  }
  // Collects the output of javac, which is shown if the compilation fails.
  auto log = platform::OpenFile::create_or_truncate(dir / "javac.log");
  EXPECT_TRUE(log);
  // EXPECT_TRUE records the failure but lets the function go on, so each failed step also needs
  // its own return.
  if (!log) return {};
  // env looks javac up on PATH; scripts/setup.sh installs a JDK.
  auto child = platform::ChildProcess::start({.program = "/usr/bin/env",
                                              .arguments = arguments,
                                              .working_folder = dir.path(),
                                              .output = &*log});
  EXPECT_TRUE(child) << (child ? "" : child.error().whole());
  if (!child) return {};
  auto status = child->wait();
  EXPECT_TRUE(status && status->success()) << read_file(dir / "javac.log");
  if (!status || !status->success()) return {};

  std::map<std::string, std::string> classes;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "classes")) {
    if (!entry.is_regular_file()) continue;
    // Keys are relative to the output folder and use forward slashes, for example
    // "net/example/Main.class". Nested and inner classes get entries of their own.
    classes[fs::relative(entry.path(), dir / "classes").generic_string()] = read_file(entry.path());
  }
  return classes;
}

}  // namespace test_support
