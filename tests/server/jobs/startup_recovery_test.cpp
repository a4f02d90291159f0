/*
 * Checks the clean-up at start after a job was cut off midway. Two small rules are tested alone
 * first: what an entry is, judged by its folder, name and kind, and which instance a parked build
 * belongs to. The recovery is then run on whole trees written as lines of text, and the complete
 * tree is compared afterwards, so anything wrongly removed, moved or left behind shows. Recovery
 * deletes only what an interrupted job surely made, and gives up a parked build only when a new
 * one has taken its place.
 */
#include "server/jobs/startup_recovery.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/jobs/leftover_roles.hpp"
#include "support/failing_file_operations.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::EntryKind;
using server::EntryRole;
using server::ListedIn;
using test_support::FailingFileOperations;

TEST(LeftoverRoles, OnlyExactNamesOfTheirKindInTheirFolderCount) {
  struct Case {
    ListedIn place;
    const char* name;
    EntryKind kind;
    EntryRole role;
  };
  // The cases keep bare pointers into these strings, so they must be declared first and outlive
  // the table.
  const std::string digest(64, 'a');
  const std::string upper_digest(64, 'A');
  const std::string short_digest(63, 'a');
  // The first seven rows are the accepted names, one for each role. Each row after them changes
  // one thing, such as the length, the case, the kind or the folder, and must come out as `other`,
  // which means the entry is left alone.
  const Case cases[] = {
      {ListedIn::instances, ".import-Ab12Cd", EntryKind::folder, EntryRole::import_folder},
      {ListedIn::downloads, ".tmpAb12Cd", EntryKind::regular_file, EntryRole::partial_download},
      {ListedIn::maps, "forest-2", EntryKind::folder, EntryRole::map_folder},
      {ListedIn::map_folder, ".setup-Ab12Cd", EntryKind::folder, EntryRole::staging_folder},
      {ListedIn::map_instances, ".removed-Ab12Cd", EntryKind::folder, EntryRole::removal_folder},
      {ListedIn::map_instances, digest.c_str(), EntryKind::folder, EntryRole::instance_folder},
      {ListedIn::instance, ".tmpAb12Cd", EntryKind::folder, EntryRole::restore_folder},
      // Six letters or digits, no more, no fewer, no other character.
      {ListedIn::map_folder, ".setup-Ab12C", EntryKind::folder, EntryRole::other},
      {ListedIn::map_folder, ".setup-Ab12Cd7", EntryKind::folder, EntryRole::other},
      {ListedIn::map_folder, ".setup-Ab-2Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::map_folder, ".setup-Ab12Cé", EntryKind::folder, EntryRole::other},
      {ListedIn::map_folder, ".Setup-Ab12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::map_folder, "x.setup-Ab12Cd", EntryKind::folder, EntryRole::other},
      // A link, or another kind than its job makes, never counts.
      {ListedIn::map_folder, ".setup-Ab12Cd", EntryKind::link, EntryRole::other},
      {ListedIn::map_folder, ".setup-Ab12Cd", EntryKind::regular_file, EntryRole::other},
      {ListedIn::downloads, ".tmpAb12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::downloads, ".tmpAb12Cd", EntryKind::link, EntryRole::other},
      {ListedIn::instance, ".tmpAb12Cd", EntryKind::regular_file, EntryRole::other},
      {ListedIn::maps, "forest", EntryKind::link, EntryRole::other},
      {ListedIn::map_instances, digest.c_str(), EntryKind::link, EntryRole::other},
      // Names of one folder found in another.
      {ListedIn::instances, ".removed-Ab12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::instances, ".setup-Ab12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::map_instances, ".import-Ab12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::map_instances, ".tmpAb12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::map_folder, ".tmpAb12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::instance, ".import-Ab12Cd", EntryKind::folder, EntryRole::other},
      {ListedIn::instances, digest.c_str(), EntryKind::folder, EntryRole::other},
      // Folders that are no map's or no instance's.
      {ListedIn::maps, "Forest", EntryKind::folder, EntryRole::other},
      {ListedIn::maps, "con", EntryKind::folder, EntryRole::other},
      {ListedIn::map_instances, upper_digest.c_str(), EntryKind::folder, EntryRole::other},
      {ListedIn::map_instances, short_digest.c_str(), EntryKind::folder, EntryRole::other},
  };
  for (const Case& c : cases) {
    // The enums are cast because they have no text form for the failure message.
    EXPECT_EQ(server::classify_entry(c.place, c.name, c.kind), c.role)
        << c.name << " in " << static_cast<int>(c.place) << " as " << static_cast<int>(c.kind);
  }
}

TEST(LeftoverRoles, AParkedBuildBelongsWhereTheStagedOneWasToGo) {
  struct Case {
    const char* name;
    std::vector<std::string> staged;
    std::optional<std::string> recorded;
    std::optional<std::string> digest;
  };
  const std::string a(64, 'a');
  const std::string b(64, 'b');
  // A single staged instance outranks the record: {a} with record b gives a. Two staged ones are
  // ambiguous, so {a, b} with record b gives b. The record must itself be an exact instance name,
  // since "../" before a digest would otherwise lead out of the instances folder.
  const Case cases[] = {
      {"the staged instance's name first", {a}, b, a},
      {"the record without a staged instance", {}, b, b},
      {"the record when two are staged", {a, b}, b, b},
      {"neither", {}, std::nullopt, std::nullopt},
      {"a record that names no instance", {}, "../" + a, std::nullopt},
      {"an upper-case record", {}, std::string(64, 'B'), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::parked_instance_digest(c.staged, c.recorded), c.digest) << c.name;
  }
}

const std::string kA(64, 'a');
const std::string kB(64, 'b');
// Built from kA, which must stay above it because these constants are initialised in order. The
// raw string is broken off around the id and continued after it.
const std::string kRecordA = R"({"id":")" + kA +
                             R"(","build":{"name":"Forest","version":"1.20.1"},"mods":0,)"
                             R"("worlds":0,"resourcepacks":0,"shaderpacks":0})";

// Lines of a tree under a root: "path=bytes" for a file, "path->target" for
// a link to root/target, "path/" for an empty folder.
void build_tree(const fs::path& root, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // The arrow is looked for first, so a file's bytes must not contain "->" or the line would
    // become a link.
    if (const auto arrow = line.find("->"); arrow != std::string::npos) {
      // Creating a link does not create its parent folder. The target may still be absent at this
      // point, because a later line can make it.
      fs::create_directories((root / line.substr(0, arrow)).parent_path());
      fs::create_symlink(root / line.substr(arrow + 2), root / line.substr(0, arrow));
    } else if (const auto equals = line.find('='); equals != std::string::npos) {
      // Split at the first "=", so the bytes after it may contain more of them.
      test_support::write_file(root / line.substr(0, equals), line.substr(equals + 1));
    } else {
      fs::create_directories(root / line);
    }
  }
}

// The tree in the same lines, sorted.
std::vector<std::string> tree_lines(const fs::path& root) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(root).string();
    // Has to come before the folder test, because is_directory() follows links and would report a
    // linked folder as a real one.
    if (it->is_symlink()) {
      // The links are made with full targets, so the root is taken off again to get back the line
      // that built them.
      lines.push_back(name + "->" + fs::read_symlink(it->path()).lexically_relative(root).string());
      // Keeps the walk out of the target, whose files are listed under their own path.
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      // A folder with contents is implied by the lines below it. One that recovery has emptied
      // therefore appears as a line of its own, such as "instances/".
      if (fs::is_empty(it->path())) lines.push_back(name + "/");
    } else {
      lines.push_back(name + "=" + test_support::read_file(it->path()));
    }
  }
  // Directory iteration has no fixed order, so both sides are sorted before they are compared.
  std::ranges::sort(lines);
  return lines;
}

// Works on a copy, which lets the expected lines be written in the order that reads best.
std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::ranges::sort(lines);
  return lines;
}

// One moment at which a job was cut off. `after` has to list the whole tree, including what
// recovery must not touch.
struct InterruptedState {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

TEST(StartupRecovery, RemovesWhatInterruptedJobsLeftAndPutsParkedBuildsBack) {
  const std::string map = "base/maps/forest/";
  const std::string instance = map + "instances/" + kA + "/";
  const std::string staging = map + ".setup-Ab12Cd/";
  // A complete line and not a path prefix like the three above: a stashed world that has to
  // survive in each case that lists it.
  const std::string saved = map + "saved-worlds/" + kA + "/Mine/level.dat=mine";
  // Neither a link nor a name that only looks like a temporary one is touched.
  const std::vector<std::string> links = {"base/instances/.import-Ab12Cd->outside/a",
                                          "base/downloads/.tmpAb12Cd->outside/file",
                                          staging.substr(0, staging.size() - 1) + "->outside/b",
                                          map + "instances/.removed-Ab12Cd->outside/c",
                                          instance + ".tmpAb12Cd->outside/d",
                                          map + "instances/" + kB + "->outside/instance",
                                          "base/maps/linked->outside/map",
                                          "outside/a/x=a",
                                          "outside/b/x=b",
                                          "outside/c/x=c",
                                          "outside/d/x=d",
                                          "outside/file=f",
                                          "outside/instance/.tmpAb12Cd/x=kept",
                                          "outside/map/.setup-Ab12Cd/x=kept"};
  // Each entry misses a real leftover by one trait: a character too few or too many, another case,
  // a prefix, the wrong kind, or the wrong folder. Entries with a correct name also sit inside
  // folders that are no map or no instance.
  const std::vector<std::string> near_misses = {
      map + ".setup-Ab12C/x=5",
      map + ".setup-Ab12Cd7/x=7",
      map + ".Setup-Ab12Cd/x=case",
      map + "x.setup-Ab12Cd/x=longer",
      map + ".setup-Xy34Zw=a file",
      "base/.setup-Ab12Cd/x=base",
      "base/instances/.removed-Ab12Cd/x=elsewhere",
      map + "instances/.import-Ab12Cd/x=elsewhere",
      "base/downloads/.tmpAb12Cd/x=a folder",
      instance + ".tmpXy34Zw=a file",
      instance + "game/.tmpAb12Cd/x=deeper",
      "base/maps/Forest/.setup-Ab12Cd/x=no map",
      map + "instances/" + std::string(64, 'A') + "/.tmpAb12Cd/x=no instance",
      "base/maps/forest/settings.txt=kept",
      saved};
  // In the swap cases "previous" is the live build, parked in the staging folder while the new one
  // moves in. With no instance in its place it is moved back and the staged build is dropped; with
  // the new build already there, the parked one goes. The staged folder's name decides the place,
  // so a build whose record says kB still returns to kA, record unchanged. If neither name nor
  // record tells the place, the whole staging folder stays, as it may hold the only copy.
  const std::vector<InterruptedState> cases = {
      {"an unpack of the current build",
       {"base/instances/.import-Ab12Cd/game/mods/a.jar=half",
        "base/instances/" + kA + "/game/mods/a.jar=jar"},
       {"base/instances/" + kA + "/game/mods/a.jar=jar"}},
      {"downloads of the current build and of a map",
       {"base/downloads/.tmpAb12Cd=part", "base/downloads/" + kA + ".zip=zip",
        map + "downloads/.tmpXy34Zw=part", map + "downloads/" + kA + ".zip=zip"},
       {"base/downloads/" + kA + ".zip=zip", map + "downloads/" + kA + ".zip=zip"}},
      {"an install that was unpacking",
       {staging + "instances/.import-Xy34Zw/game/x=half", instance + "game/x=live"},
       {instance + "game/x=live"}},
      {"a swap that had stashed the worlds",
       {staging + "instances/" + kA + "/game/x=new", instance + "game/x=live", saved},
       {instance + "game/x=live", saved}},
      {"a swap that had parked the live build",
       {staging + "previous/game/x=old", staging + "previous/build.json=" + kRecordA,
        staging + "instances/" + kA + "/game/x=new", map + "instances/", saved},
       {instance + "game/x=old", instance + "build.json=" + kRecordA, saved}},
      {"a parked build the staged one's name places, whatever its record says",
       {staging + "previous/game/x=old",
        staging + "previous/build.json=" + std::string(R"({"id":")") + kB + "\"}",
        staging + "instances/" + kA + "/game/x=new", map + "instances/"},
       {instance + "game/x=old", instance + "build.json={\"id\":\"" + kB + "\"}"}},
      {"a parked build kept after a failed swap",
       {staging + "previous/game/x=old", staging + "previous/build.json=" + kRecordA,
        staging + "instances/", map + "instances/", saved},
       {instance + "game/x=old", instance + "build.json=" + kRecordA, saved}},
      {"a swap that had placed the new build",
       {staging + "previous/game/x=old", staging + "previous/build.json=" + kRecordA,
        instance + "game/x=new", saved},
       {instance + "game/x=new", saved}},
      {"a parked build nothing tells the place of",
       {staging + "previous/game/x=old", map + "instances/"},
       {staging + "previous/game/x=old", map + "instances/"}},
      {"a staging folder holding a link as its parked build",
       {staging + "previous->outside/kept", "outside/kept/x=kept", map + "instances/"},
       {"outside/kept/x=kept", map + "instances/"}},
      {"a removal",
       {map + "instances/.removed-Ab12Cd/instance/game/x=old", map + "downloads/", saved},
       {map + "instances/", map + "downloads/", saved}},
      {"a restore of saved worlds",
       {instance + ".tmpAb12Cd/default-worlds/Shipped/level.dat=shipped",
        instance + "game/saves/Mine/level.dat=mine"},
       {instance + "game/saves/Mine/level.dat=mine"}},
      {"links where temporary names are expected", links, links},
      {"near-miss names", near_misses, near_misses},
  };
  for (const InterruptedState& c : cases) {
    test_support::TempDir root;
    build_tree(root.path(), c.before);
    // Only "base" is handed over, so everything under "outside" can be reached through links
    // alone.
    const std::vector<fs::path> bases{root / "base"};
    FailingFileOperations files;
    server::recover_interrupted_jobs(bases, files);
    EXPECT_EQ(tree_lines(root.path()), sorted(c.after)) << c.name;
    // A rename that is not flushed can be lost in a power cut, so putting a build back must
    // include the flush.
    EXPECT_TRUE(files.renames_without_flush().empty()) << c.name;
  }
}

TEST(StartupRecovery, WhatCannotBeMovedOrRemovedStaysAndTheRestGoes) {
  const std::string map = "base/maps/forest/";
  const std::string staging = map + ".setup-Ab12Cd/";
  test_support::TempDir root;
  // Nothing is staged and no instance kA exists, so the record alone would send the parked build
  // home.
  build_tree(root.path(),
             {staging + "previous/game/x=old", staging + "previous/build.json=" + kRecordA,
              map + "instances/.removed-Ab12Cd/instance/x=old",
              map + "instances/.removed-Xy34Zw/instance/x=old", map + "downloads/.tmpAb12Cd=part"});
  FailingFileOperations files;
  // The parked build cannot be moved back. Its staging folder must then be kept, although it is a
  // leftover by name, because removing it would destroy the build.
  files.fail_when(FailingFileOperations::rename_from_named("previous"));
  // Refuses the removal of one of the two removal folders, so the other shows whether the pass
  // goes on after a failure.
  files.fail_when([](const test_support::FileCall& call) {
    return call.kind == test_support::FileCall::Kind::remove_tree &&
           call.from.filename() == ".removed-Ab12Cd";
  });
  const std::vector<fs::path> bases{root / "base"};
  server::recover_interrupted_jobs(bases, files);
  // Both refused entries are unchanged, while the second removal folder and the partial download
  // are gone. The downloads folder stays behind empty.
  EXPECT_EQ(tree_lines(root.path()),
            sorted({staging + "previous/game/x=old", staging + "previous/build.json=" + kRecordA,
                    map + "instances/.removed-Ab12Cd/instance/x=old", map + "downloads/"}));
}

}  // namespace
