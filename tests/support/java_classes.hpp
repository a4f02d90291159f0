#pragma once
// Compiles small Java programs at test time with the machine's javac (found
// on PATH), for the stand-ins of the game and its installers.

#include <map>
#include <string>
#include <vector>

namespace test_support {

struct JavaSource {
  std::string path;  // relative, as javac expects it: "net/example/Main.java"
  std::string text;
};

// The class files, by their relative path ("net/example/Main.class"). A
// compile failure is a failure of the calling test, and gives none.
std::map<std::string, std::string> compile_java(const std::vector<JavaSource>& sources);

}  // namespace test_support
