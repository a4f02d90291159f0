/*
 * Checks when a staging folder is deleted. Destroying a `StagedRelease` removes its folder unless
 * the keep flag was set, and sending one through the update channel passes that duty along. The
 * tests use real folders and look at the disk once an owner is gone.
 */
#include "update/staged_release.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

fs::path make_staging_folder(const test_support::TempDir& dir) {
  const fs::path folder = dir / "torvish-release-1";
  test_support::write_file(folder / "launcher.exe", "new");
  test_support::write_file(folder / "ready", "");
  return folder;
}

TEST(StagedRelease, DroppingDeletesTheFolderUnlessKept) {
  for (const bool keep : {false, true}) {
    test_support::TempDir dir;
    const fs::path folder = make_staging_folder(dir);
    { update::StagedRelease release(folder, keep); }
    EXPECT_EQ(fs::exists(folder), keep) << "keep=" << keep;
  }
}

TEST(StagedRelease, DeletingNeverFollowsALinkOutOfTheFolder) {
  test_support::TempDir dir;
  const fs::path folder = make_staging_folder(dir);
  test_support::write_file(dir / "outside" / "precious", "data");
  // A recursive delete that went through this link would empty `outside`; only the link itself may
  // go.
  fs::create_directory_symlink(dir / "outside", folder / "link");
  { update::StagedRelease release(folder, false); }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(test_support::read_file(dir / "outside" / "precious"), "data");
}

TEST(StagedRelease, TheFolderGoesOnlyWhenTheLastOwnerDrops) {
  test_support::TempDir dir;
  const fs::path folder = make_staging_folder(dir);
  auto [sender, receiver] = update::make_update_channel();
  // The temporary is destroyed at the end of this line, so the folder's survival shows that the
  // channel now owns it.
  EXPECT_TRUE(sender.send(update::StagedRelease(folder, false)));
  EXPECT_TRUE(fs::exists(folder));
  {
    // This becomes the last owner. Both channel ends outlive the block, so the deletion comes from
    // dropping the release, not from closing the channel.
    auto received = receiver.try_receive();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->folder(), folder);
    EXPECT_TRUE(fs::exists(folder));
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(StagedRelease, ASendToAGoneReceiverDropsTheRelease) {
  test_support::TempDir dir;
  const fs::path folder = make_staging_folder(dir);
  auto channel = update::make_update_channel();
  { auto receiver = std::move(channel.second); }
  EXPECT_FALSE(channel.first.send(update::StagedRelease(folder, false)));
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
