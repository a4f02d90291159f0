// What a child process inherits of the launcher's descriptors: none, whether
// the launcher's process layer starts it or GLib does, as it starts WebKit's
// helper processes (keeping every descriptor that is not close-on-exec).

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "cloud/http_client.hpp"
#include "server/local_service.hpp"
#include "platform/files.hpp"
#include "platform/open_file.hpp"
#include "platform/process.hpp"
#include "platform/zip_archive.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_builder.hpp"

namespace {

namespace fs = std::filesystem;
using Descriptors = std::set<std::string>;

Descriptors words_of(const std::string& text) {
  std::istringstream in(text);
  Descriptors words;
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// The descriptors of this process.
Descriptors own_descriptors() {
  Descriptors out;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    out.insert(entry.path().filename().string());
  }
  return out;
}

// What `ls /proc/self/fd` sees in a child GLib starts keeping descriptors.
Descriptors seen_by_glib_child() {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_INHERIT_FDS | G_SUBPROCESS_FLAGS_STDOUT_PIPE));
  const char* argv[] = {"/bin/ls", "/proc/self/fd", nullptr};
  GError* error = nullptr;
  GSubprocess* child = g_subprocess_launcher_spawnv(launcher, argv, &error);
  g_object_unref(launcher);
  if (child == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {};
  }
  char* output = nullptr;
  const bool read =
      g_subprocess_communicate_utf8(child, nullptr, nullptr, &output, nullptr, &error);
  g_object_unref(child);
  EXPECT_TRUE(read) << (error != nullptr ? error->message : "");
  if (error != nullptr) g_error_free(error);
  Descriptors seen = words_of(output != nullptr ? output : "");
  g_free(output);
  return seen;
}

// The same through the launcher's own process layer.
Descriptors seen_by_launcher_child(const fs::path& folder) {
  auto log = platform::OpenFile::create_or_truncate(folder / "ls.log");
  EXPECT_TRUE(log);
  auto child = platform::ChildProcess::start({.program = "/bin/ls",
                                              .arguments = {"/proc/self/fd"},
                                              .working_folder = folder,
                                              .output = &*log});
  EXPECT_TRUE(child) << (child ? "" : child.error().whole());
  if (!child) return {};
  EXPECT_TRUE(child->wait());
  return words_of(test_support::read_file(folder / "ls.log"));
}

TEST(InheritedDescriptors, NoChildSeesTheLaunchersDescriptors) {
  // What a child sees before the launcher holds anything: its standard
  // streams and the folder ls lists.
  const Descriptors before = seen_by_glib_child();
  const std::size_t own_before = own_descriptors().size();
  ASSERT_TRUE(before.contains("0") && before.contains("1") && before.contains("2"));

  test_support::TempDir dir;
  // The local service: its listening socket and, once the client below has
  // been answered, the connection it keeps alive.
  std::optional<server_test::LocalService> service(std::in_place);
  // The HTTP client and its kept-alive connection.
  const auto client = cloud::http_agent_with_timeout(10);
  auto page = client.fetch(cloud::HttpRequest::get(service->origin() + "/"), 1 << 20);
  ASSERT_TRUE(page) << page.error().whole();
  ASSERT_EQ(page->head.status, 200);
  // Files: read, written, a temporary one, and a ZIP archive being read.
  test_support::write_file(dir / "read", "x");
  auto reading = platform::OpenFile::open_for_reading(dir / "read");
  auto writing = platform::OpenFile::create_or_truncate(dir / "written");
  auto temporary = platform::TempFile::create_in(dir.path());
  test_support::write_zip(dir / "a.zip", {{.name = "a.txt", .bytes = "a"}});
  auto zip_file = platform::OpenFile::open_for_reading(dir / "a.zip");
  ASSERT_TRUE(reading && writing && temporary && zip_file);
  auto archive = platform::ZipArchive::open(std::move(*zip_file));
  ASSERT_TRUE(archive) << archive.error().whole();

  // The launcher holds them all: listener, two ends of the connection,
  // three files and the archive.
  EXPECT_GE(own_descriptors().size(), own_before + 7);
  EXPECT_EQ(seen_by_glib_child(), before);
  EXPECT_EQ(seen_by_launcher_child(dir.path()), (Descriptors{"0", "1", "2", "3"}));
}

}  // namespace
