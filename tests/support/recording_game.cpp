/*
 * Generates a small Java program that records how it was started, compiles it into jars and reads
 * its record back. The source is put together from two fixed pieces around the class name, so the
 * same program can stand under different packages and names. The reader relies on the "key=value"
 * lines that the Java text writes, so the two must change together.
 */
#include "support/recording_game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/java_classes.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace test_support {

namespace {

// Ends right after "public class ", so that the class name can follow directly.
constexpr std::string_view kBody = R"java(
import java.io.File;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public class )java";

// The record is written before the wait, so a test can read it while the program is held by
// --waitFor. The option loop stops one short of the end because an option needs a value after it;
// when an option is repeated, the last one counts.
constexpr std::string_view kMain = R"java( {
  public static void main(String[] args) throws Exception {
    List<String> lines = new ArrayList<>();
    lines.add("cwd=" + System.getProperty("user.dir"));
    lines.add("classpath=" + System.getProperty("java.class.path"));
    for (String a : ManagementFactory.getRuntimeMXBean().getInputArguments()) lines.add("jvm=" + a);
    String[] natives = new File(System.getProperty("java.library.path")).list();
    if (natives != null) {
      Arrays.sort(natives);
      for (String n : natives) lines.add("native=" + n);
    }
    for (String a : args) lines.add("arg=" + a);
    Files.write(Paths.get("launch-record.txt"), lines, StandardCharsets.UTF_8);
    System.out.println("to standard output");
    System.out.flush();
    System.err.println("to standard error");
    System.err.flush();
    int code = 0;
    String waitFor = null;
    for (int i = 0; i + 1 < args.length; i++) {
      if (args[i].equals("--exitCode")) code = Integer.parseInt(args[i + 1]);
      if (args[i].equals("--waitFor")) waitFor = args[i + 1];
    }
    while (waitFor != null && !new File(waitFor).exists()) Thread.sleep(20);
    System.exit(code);
  }
}
)java";

}  // namespace

std::string recording_game_path(std::string_view package, std::string_view class_name) {
  std::string folders(package);
  std::ranges::replace(folders, '.', '/');
  if (!folders.empty()) folders += '/';
  return folders + std::string(class_name) + ".java";
}

// A package line is left out for an empty package, since Java has no way to name the default one.
std::string recording_game_source(std::string_view package, std::string_view class_name) {
  std::string source;
  if (!package.empty()) source = "package " + std::string(package) + ";\n";
  source += kBody;
  source += class_name;
  source += kMain;
  return source;
}

LaunchRecord read_launch_record(const std::filesystem::path& file) {
  LaunchRecord record;
  std::istringstream lines(read_file(file));
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first '=' only, so "jvm=-Dname=value" keeps "-Dname=value" whole. Lines of
    // other kinds, such as cwd, are passed over.
    const auto equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "classpath") {
      std::istringstream entries(value);
      for (std::string entry; std::getline(entries, entry, ':');) record.classpath.push_back(entry);
    } else if (key == "jvm") {
      record.jvm.push_back(value);
    } else if (key == "native") {
      record.natives.push_back(value);
    } else if (key == "arg") {
      record.arguments.push_back(value);
    }
  }
  return record;
}

bool has_pair(const std::vector<std::string>& arguments, const std::string& name,
              const std::string& value) {
  // Comparing i + 1 keeps an empty list from wrapping around, as size() - 1 would.
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == name && arguments[i + 1] == value) return true;
  }
  return false;
}


// Both sources go through one compile_java call, and both main classes must come out of it. Each
// jar receives just the class file of that exact name, so a nested class in `knot_source` would
// not reach the loader jar.
GameJars compile_game_jars(std::string_view knot_source) {
  const auto classes = compile_java({
      {recording_game_path("net.minecraft.client.main", "Main"),
       recording_game_source("net.minecraft.client.main", "Main")},
      {"net/fabricmc/loader/impl/launch/knot/KnotClient.java", std::string(knot_source)},
  });
  const std::string game = "net/minecraft/client/main/Main.class";
  const std::string knot = "net/fabricmc/loader/impl/launch/knot/KnotClient.class";
  if (!classes.contains(game) || !classes.contains(knot)) {
    // ADD_FAILURE does not stop the test, so the caller goes on with empty jars.
    ADD_FAILURE() << "the game stand-in did not compile";
    return {};
  }
  return {.client = zip_bytes({{.name = game, .bytes = classes.at(game)}}),
          .loader = zip_bytes({{.name = knot, .bytes = classes.at(knot)}})};
}

}  // namespace test_support
