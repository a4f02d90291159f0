#pragma once
// The facts of an operating system that the launcher's logic treats as data.
// The logic never asks which system it runs on; it is handed one of these.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a path written as text is judged absolute and split into components.
enum class PathRules { windows, posix };

// A folder named by an environment variable, and a path below it.
struct EnvFolder {
  std::string variable;
  std::string below;
};

struct Platform {
  PathRules path_rules;
  // Name of the launcher's own file when the running executable cannot be found.
  std::string launcher_file_fallback;
  // Environment variable whose folder holds the default ".minecraft" folder.
  std::string minecraft_parent_env;
  // The Java executable the game runs under, and the console variant.
  std::string game_java_file;
  std::string console_java_file;
  // Path of the game's Java below JAVA_HOME, written with forward slashes.
  std::string java_home_relative;
  // Environment variable naming the per-user data root (LOCALAPPDATA on Windows).
  std::string data_root_env;
  // Further data roots tried in order when that variable is not set; each
  // counts only when its variable names an absolute folder.
  std::vector<EnvFolder> fallback_data_roots;
  // The managed install folder, and the older name it is moved from once. A
  // relative name lies in the user's home folder.
  std::string managed_dir;
  std::string older_managed_dir;
  // What the "os" test of a game profile's rules compares with: the system's
  // name, the names of its processor architecture and its version text.
  std::string rules_os_name;
  std::vector<std::string> rules_arch_names;
  std::string rules_os_version;
  // Member of a library's "natives" object that names this system's natives
  // classifier, and the value of "${arch}" in it.
  std::string natives_key;
  std::string natives_arch;
  // File ending of the native libraries the game loads, in lower case.
  std::string native_library_suffix;
  // Path lists (the Java classpath, PATH): the separator, and whether an entry
  // holding the separator is wrapped in double quotes (else it cannot be written).
  char path_list_separator;
  bool path_list_quoting;
  // Folder name of this system's builds in Mojang's Java runtime layout.
  std::string java_runtime_platform;
  // Whether this system's runtimes hold link entries, made as symbolic links.
  bool java_runtime_links;
  // The system's name in texts shown to the user.
  std::string os_display_name;
  // How user texts name the Java files a setting may hold, and the web view
  // library the window needs.
  std::string java_files_text;
  std::string web_view_runtime_text;
  // Path of the site's page that offers the launcher for this system.
  std::string site_download_page;
  // Whether a process's exit code is 32 bits wide, the codes with the
  // highest bit set being the system's own status values (shown in hex).
  bool wide_exit_codes;
  // The launcher release built for this system: its tag in the release URLs
  // and the signed release message, and the ending of its executable's name.
  std::string release_platform;
  std::string executable_suffix;
};

Platform windows_x64();
Platform linux_x64();
// The record of the system this binary was built for.
const Platform& host();

// True when `text` is an absolute path under the given rules. Windows: a drive
// letter, a colon and a separator, or a path that begins with two backslashes.
bool is_absolute_path(PathRules rules, std::string_view text);

// Compares two paths component by component, case-sensitively, so that a
// trailing separator or a doubled one makes no difference; under Windows
// rules the letter of a drive ("c:" and "C:") may differ in case.
bool same_path_components(PathRules rules, std::string_view a, std::string_view b);

}  // namespace platform
