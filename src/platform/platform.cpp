/*
 * Supplies one filled-in Platform record per system, and compares textual paths under rules passed
 * in as an argument. Since the rules are a parameter and no file system is consulted, Windows
 * paths can be judged on Linux too. Both path functions share the small character helpers, and
 * same_path_components splits its inputs with components before comparing them.
 */
#include "platform/platform.hpp"

#include <vector>

namespace platform {

// The initializers must stay in the order in which Platform declares its members. A std::string
// member left out would silently be empty, so a new member needs a value in both records.
Platform windows_x64() {
  return Platform{
      .path_rules = PathRules::windows,
      .launcher_file_fallback = "HarborLauncher.exe",
      .minecraft_parent_env = "APPDATA",
      .game_java_file = "javaw.exe",
      .console_java_file = "java.exe",
      .java_home_relative = "bin/javaw.exe",
      .data_root_env = "LOCALAPPDATA",
      .fallback_data_roots = {},
      .managed_dir = "C:\\TorvishLauncher",
      .older_managed_dir = "C:\\Torvish Launcher",
      .rules_os_name = "windows",
      .rules_arch_names = {"x86_64", "amd64", "x64"},
      .rules_os_version = "10.0",
      .natives_key = "windows",
      .natives_arch = "64",
      .native_library_suffix = ".dll",
      .path_list_separator = ';',
      .path_list_quoting = true,
      .java_runtime_platform = "windows-x64",
      .java_runtime_links = false,
      .os_display_name = "Windows",
      .java_files_text = "javaw.exe или java.exe",
      .web_view_runtime_text = "Windows WebView2 Runtime",
      .site_download_page = "/download/windows",
      .wide_exit_codes = true,
      .release_platform = "windows-x64",
      .executable_suffix = ".exe",
  };
}

Platform linux_x64() {
  return Platform{
      .path_rules = PathRules::posix,
      .launcher_file_fallback = "HarborLauncher",
      .minecraft_parent_env = "HOME",
      .game_java_file = "java",
      .console_java_file = "java",
      .java_home_relative = "bin/java",
      .data_root_env = "LOCALAPPDATA",
      .fallback_data_roots = {{"XDG_DATA_HOME", ""}, {"HOME", ".local/share"}},
      .managed_dir = "TorvishLauncher",
      .older_managed_dir = "Torvish Launcher",
      .rules_os_name = "linux",
      .rules_arch_names = {"x86_64", "amd64", "x64"},
      // The kernel series of the systems the Linux build is made for.
      .rules_os_version = "6.1",
      .natives_key = "linux",
      .natives_arch = "64",
      .native_library_suffix = ".so",
      .path_list_separator = ':',
      .path_list_quoting = false,
      .java_runtime_platform = "linux",
      .java_runtime_links = true,
      .os_display_name = "Linux",
      .java_files_text = "java",
      .web_view_runtime_text = "WebKitGTK 4.1 (libwebkit2gtk-4.1)",
      .site_download_page = "/download/linux",
      .wide_exit_codes = false,
      .release_platform = "linux-x64",
      .executable_suffix = "",
  };
}

// The record is built on the first call and lives until the program ends, so the reference may be
// kept.
const Platform& host() {
  static const Platform record = linux_x64();
  return record;
}

namespace {

// Under posix rules a backslash is an ordinary character of a name, so "a\b" is one component
// there and two under Windows rules.
bool is_separator(PathRules rules, char c) {
  return c == '/' || (rules == PathRules::windows && c == '\\');
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:" as the first component of a Windows path; its letter's case does not matter.
bool is_drive(std::string_view component) {
  return component.size() == 2 && is_ascii_letter(component[0]) && component[1] == ':';
}

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Empty pieces are skipped, so "/a//b/" gives "a" and "b". The parts are views into `text`, which
// must outlive them.
std::vector<std::string_view> components(PathRules rules, std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running one step past the last character lets the end of the text close the final component as
  // a separator would.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || is_separator(rules, text[i])) {
      if (i > start) parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool is_absolute_path(PathRules rules, std::string_view text) {
  if (rules == PathRules::posix) return !text.empty() && text.front() == '/';
  // "C:\x" and "C:/x" pass, while "C:x" does not, being relative to the current folder of that
  // drive.
  if (text.size() >= 3 && is_ascii_letter(text[0]) && text[1] == ':' &&
      is_separator(rules, text[2])) {
    return true;
  }
  return text.starts_with("\\\\");
}

bool same_path_components(PathRules rules, std::string_view a, std::string_view b) {
  // A leading separator is part of what the path means, so keep it apart.
  const bool a_rooted = !a.empty() && is_separator(rules, a.front());
  const bool b_rooted = !b.empty() && is_separator(rules, b.front());
  const auto a_parts = components(rules, a);
  const auto b_parts = components(rules, b);
  // The equal counts checked here are what keep b_parts[i] in range in the loop below.
  if (a_rooted != b_rooted || a_parts.size() != b_parts.size()) return false;
  for (std::size_t i = 0; i < a_parts.size(); ++i) {
    // Under Windows rules "c:\Games\" equals "C:/Games", but "C:/games" differs, since only the
    // drive letter is folded.
    if (i == 0 && rules == PathRules::windows && is_drive(a_parts[0]) && is_drive(b_parts[0])) {
      if (upper_ascii(a_parts[0][0]) != upper_ascii(b_parts[0][0])) return false;
    } else if (a_parts[i] != b_parts[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace platform
