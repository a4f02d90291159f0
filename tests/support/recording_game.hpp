#pragma once
// The Java source of a stand-in for the game, for the tests that really
// start it. It writes how it was started to launch-record.txt in its working
// folder, one "key=value" line each: cwd, classpath, every JVM argument
// (jvm), every file of java.library.path (native, sorted) and every program
// argument (arg). It then prints "to standard output" and "to standard
// error", waits for the file named after --waitFor when given, and exits
// with the code after --exitCode (0 without one).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The file name javac expects the source under, "net/example/Main.java" for
// the package "net.example" and the class "Main"; an empty package gives a
// class of the default package.
std::string recording_game_path(std::string_view package, std::string_view class_name);
std::string recording_game_source(std::string_view package, std::string_view class_name);

// The stand-in compiled as Minecraft's main class (net.minecraft.client.main.Main)
// in a client jar, and Fabric's entry point (net.fabricmc.loader.impl.launch.
// knot.KnotClient) compiled from `knot_source` in a loader jar. Compile
// failures fail the calling test and give empty jars.
struct GameJars {
  std::string client;
  std::string loader;
};
GameJars compile_game_jars(std::string_view knot_source);

// What launch-record.txt holds, by kind of line.
struct LaunchRecord {
  std::vector<std::string> classpath;
  std::vector<std::string> jvm;
  std::vector<std::string> natives;
  std::vector<std::string> arguments;
};
LaunchRecord read_launch_record(const std::filesystem::path& file);

// Whether `name` is directly followed by `value` among the arguments.
bool has_pair(const std::vector<std::string>& arguments, const std::string& name,
              const std::string& value);

}  // namespace test_support
