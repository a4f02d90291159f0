/*
 * Builds a small runnable Forge installer jar and publishes it on the fake mirror. The Java
 * program is compiled once and is the same in each jar; what differs is installer.properties,
 * which carries the mode and the versions to the program when it runs. serve_forge_installer
 * builds the jar and registers it with its checksum under the installer's Maven address.
 */
#include "fake_forge_installer.hpp"

#include <gtest/gtest.h>

#include "support/java_classes.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace bootstrap_test {

namespace {

// The output lines let a test see the working directory, the headless setting and the arguments.
// The exit code tells what went wrong: 1 is the fail mode, 2 wrong arguments, 3 a missing
// launcher_profiles.json. Hang comes before the argument check and leaves its process id in the
// working directory, so that a test can find the process. no_profile exits with 0 but writes
// nothing. Otherwise the jar copies itself in as the library and writes a version profile that
// inherits from the Minecraft version.
constexpr const char* kInstallerSource = R"java(
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.Properties;

public class FakeForgeInstaller {
  public static void main(String[] args) throws Exception {
    Properties settings = new Properties();
    try (InputStream in = FakeForgeInstaller.class.getResourceAsStream("/installer.properties")) {
      settings.load(in);
    }
    System.out.println("cwd=" + System.getProperty("user.dir"));
    System.out.println("headless=" + System.getProperty("java.awt.headless"));
    for (String a : args) System.out.println("arg=" + a);
    System.out.flush();
    System.err.println("installer standard error");
    System.err.flush();
    String mode = settings.getProperty("mode");
    if (mode.equals("fail")) System.exit(1);
    if (mode.equals("hang")) {
      Files.write(Paths.get("installer.pid"),
          Long.toString(ProcessHandle.current().pid()).getBytes(StandardCharsets.UTF_8));
      while (true) Thread.sleep(1000);
    }
    if (args.length != 2 || !args[0].equals("--installClient")) System.exit(2);
    Path minecraft = Paths.get(args[1]);
    if (!Files.isRegularFile(minecraft.resolve("launcher_profiles.json"))) System.exit(3);
    if (mode.equals("no_profile")) System.exit(0);

    String version = settings.getProperty("minecraft");
    String forge = settings.getProperty("forge");
    String id = version + "-forge-" + forge;
    Path library = minecraft.resolve("libraries").resolve(settings.getProperty("library"));
    Files.createDirectories(library.getParent());
    Path self = Paths.get(FakeForgeInstaller.class.getProtectionDomain().getCodeSource()
        .getLocation().toURI());
    Files.copy(self, library, StandardCopyOption.REPLACE_EXISTING);
    Path profile = minecraft.resolve("versions").resolve(id).resolve(id + ".json");
    Files.createDirectories(profile.getParent());
    String json = "{\"id\":\"" + id + "\",\"inheritsFrom\":\"" + version + "\","
        + "\"libraries\":[{\"name\":\"net.minecraftforge:forge:" + version + "-" + forge + "\"}],"
        + "\"arguments\":{\"game\":[\"--fml.forgeVersion\",\"" + forge + "\"]}}";
    Files.write(profile, json.getBytes(StandardCharsets.UTF_8));
  }
}
)java";

// Running the Java compiler is slow, so the class is built on first use and kept for the rest of
// the process.
const std::string& installer_class() {
  static const std::string bytes = [] {
    auto classes = test_support::compile_java({{"FakeForgeInstaller.java", kInstallerSource}});
    return classes["FakeForgeInstaller.class"];
  }();
  return bytes;
}

// The words must match those the Java program compares. It has no test for "install": whatever is
// not one of the other three goes on to install.
const char* mode_name(InstallerMode mode) {
  switch (mode) {
    case InstallerMode::install:
      return "install";
    case InstallerMode::fail:
      return "fail";
    case InstallerMode::hang:
      return "hang";
    case InstallerMode::no_profile:
      return "no_profile";
  }
  return "";
}

}  // namespace

// Relative to the libraries folder: versions M and F give
// net/minecraftforge/forge/M-F/forge-M-F.jar. The Java program gets this same path as its
// "library" setting.
std::string forge_library_path(const std::string& minecraft_version,
                               const std::string& forge_version) {
  const std::string maven = minecraft_version + "-" + forge_version;
  return "net/minecraftforge/forge/" + maven + "/forge-" + maven + ".jar";
}

std::string fake_forge_installer_jar(InstallerMode mode, const std::string& minecraft_version,
                                     const std::string& forge_version) {
  // EXPECT, since ASSERT can only be used in a function that returns void.
  EXPECT_FALSE(installer_class().empty());
  // Values are written without escaping, so they must not hold a backslash or a line break, which
  // Properties.load would interpret.
  const std::string settings = std::string("mode=") + mode_name(mode) +
                               "\nminecraft=" + minecraft_version + "\nforge=" + forge_version +
                               "\nlibrary=" + forge_library_path(minecraft_version, forge_version) +
                               "\n";
  test_support::TempDir dir;
  // Main-Class is what lets the jar be started with "java -jar"; the manifest's last line must end
  // in a line break to be read.
  test_support::write_zip(
      dir / "installer.jar",
      {{.name = "META-INF/MANIFEST.MF",
        .bytes = "Manifest-Version: 1.0\r\nMain-Class: FakeForgeInstaller\r\n\r\n"},
       {.name = "FakeForgeInstaller.class", .bytes = installer_class()},
       {.name = "installer.properties", .bytes = settings}});
  // Read into memory before dir goes out of scope and takes the file with it.
  return test_support::read_file(dir / "installer.jar");
}

void serve_forge_installer(test_support::FakeMojangMirror& mirror,
                           const std::string& minecraft_version, const std::string& forge_version,
                           InstallerMode mode) {
  const std::string maven = minecraft_version + "-" + forge_version;
  const std::string url = "https://maven.minecraftforge.net/net/minecraftforge/forge/" + maven +
                          "/forge-" + maven + "-installer.jar";
  // Built once and used for both replies, so the checksum belongs to exactly the bytes served.
  const std::string jar = fake_forge_installer_jar(mode, minecraft_version, forge_version);
  mirror.override_reply(url, test_support::FakeReply::bytes(jar, "application/java-archive"));
  mirror.override_reply(url + ".sha1",
                        test_support::FakeReply::bytes(test_support::sha1_hex(jar), "text/plain"));
}

}  // namespace bootstrap_test
