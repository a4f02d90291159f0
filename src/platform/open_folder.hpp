#pragma once
// A folder opened once and read through its descriptor: the launcher's one
// way of listing a folder. Entries come with their type as they are (a link
// is reported as a link, never followed). An entry is opened relative to its
// folder without following a link, and its type is read from what was
// opened, so a walk from folder to folder stays inside the tree it started
// in even when another program swaps an entry for a link while it runs.
// Every error names the path it concerns.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app_error.hpp"
#include "platform/descriptor_io.hpp"

namespace platform {

enum class EntryKind { folder, regular_file, link, other };  // other: pipes, sockets, devices

struct FolderEntry {
  std::string name;  // the raw bytes the system gave; not always valid UTF-8
  EntryKind kind;

  bool operator==(const FolderEntry&) const = default;
};

// One entry of a listing, or the error met reading it.
using ListedEntry = Result<FolderEntry>;

class OpenedEntry;

class OpenFolder {
 public:
  // Opens the folder at `path`. Links on the way, the last one included,
  // are followed: the folder the player chose may be reached through one.
  static Result<OpenFolder> open(const std::filesystem::path& path);

  OpenFolder(OpenFolder&&) noexcept = default;
  OpenFolder& operator=(OpenFolder&&) = delete;

  // Every entry but "." and "..", in the system's order. An entry that
  // cannot be read is the error.
  Result<std::vector<FolderEntry>> entries() const;
  // The same for a listing that goes on past an entry it cannot read: the
  // entry's error takes its place. A second failure in a row ends the list,
  // as the folder gives nothing more then.
  Result<std::vector<ListedEntry>> entries_past_errors() const;

  // Opens the entry `name` as it is now, without following a link (a link
  // is reported as one, and nothing is opened). A pipe in its place does not
  // hold the open.
  Result<OpenedEntry> open_entry(const std::string& name) const;

  // Makes the folder `name` here with exactly the permission bits `mode`,
  // whatever the umask, and opens it.
  Result<OpenFolder> make_folder(const std::string& name, unsigned mode) const;

  // The folder that holds this one (its ".."), for a walk that goes back
  // up without keeping a descriptor open per level; `path` names it.
  Result<OpenFolder> open_parent(std::filesystem::path path) const;

  // The device and inode, which tell one folder from another whatever
  // path reached them.
  struct Identity {
    unsigned long long device;
    unsigned long long inode;
    bool operator==(const Identity&) const = default;
  };
  Result<Identity> identity() const;
  // The folder's permission bits.
  Result<unsigned> mode() const;

  // The path the folder was reached by, for messages and for callers that go
  // on by path.
  const std::filesystem::path& path() const { return path_; }
  int descriptor() const { return fd_.get(); }

 private:
  friend class OpenedEntry;
  OpenFolder(detail::Descriptor fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  detail::Descriptor fd_;
  std::filesystem::path path_;
};

// An entry of an open folder, opened: its type and permission bits are the
// opened object's, so they are what a walk that goes on from it will meet.
class OpenedEntry {
 public:
  OpenedEntry(OpenedEntry&&) noexcept = default;
  OpenedEntry& operator=(OpenedEntry&&) = delete;

  EntryKind kind() const { return kind_; }
  unsigned mode() const { return mode_; }
  const std::filesystem::path& path() const { return path_; }
  // Not open for a link.
  int descriptor() const { return fd_.get(); }

  // The entry as a folder to list and walk on; only for the kind folder.
  OpenFolder into_folder() &&;

 private:
  friend class OpenFolder;
  OpenedEntry(detail::Descriptor fd, EntryKind kind, unsigned mode, std::filesystem::path path)
      : fd_(std::move(fd)), kind_(kind), mode_(mode), path_(std::move(path)) {}

  detail::Descriptor fd_;
  EntryKind kind_;
  unsigned mode_;
  std::filesystem::path path_;
};

// The entries of the folder at `path` that could be read, for callers that
// pass over what they cannot read: a folder that cannot be opened has none,
// and an entry that cannot be read is left out.
std::vector<FolderEntry> readable_folder_entries(const std::filesystem::path& path);

}  // namespace platform
