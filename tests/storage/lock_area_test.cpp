#include "storage/os/lock_area.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "tests/storage/support/child_process.h"
#include "tests/storage/support/scratch_dir.h"

namespace quillet::storage {
namespace {

using testing::ChildProcess;
using testing::ScratchDir;

class LockAreaTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::writeWholeFile(path, ""); }

  // A DiskFile open on the test file with read/write, deny none.
  std::unique_ptr<DiskFile> openDisk(std::uint16_t slot = 0) {
    auto disk = newDiskFile();
    disk->readerSlot = slot;
    EXPECT_EQ(fileSystem().open(path, open_mode::kReadWrite | open_mode::kDenyNone, disk->handle), 0);
    return disk;
  }
  void closeDisk(DiskFile& disk) { EXPECT_EQ(fileSystem().close(disk.handle), 0); }
  // A child that takes the whole-file lock and keeps it until it ends.
  std::unique_ptr<ChildProcess> wholeFileHolder() {
    auto child = std::make_unique<ChildProcess>([&] {
      auto disk = openDisk();
      // Position 0 without a slot is the whole-file lock; the two flags ask for waiting and for a
      // reader slot.
      const int r = lockRegion(*disk, 0, false, false);
      (void)disk.release();  // keep the handle, and so the lock
      return r;
    });
    EXPECT_EQ(child->result(), 0);
    return child;
  }

  ScratchDir dir;
  std::string path = dir.file("shared.ksf");
};

TEST_F(LockAreaTest, RecordLockHeldByAnotherProcessAnswersOneAtOnce) {
  ChildProcess child([&] {
    auto disk = openDisk();
    const int r = lockRecord(*disk, 77);
    (void)disk.release();  // keep the handle, and so the lock, until the child ends
    return r;
  });
  // The child's result exists only after its lock call, so the lock is held before this process
  // tries for it.
  ASSERT_EQ(child.result(), 0);
  auto disk = openDisk();
  EXPECT_EQ(lockRecord(*disk, 77), 1);
  EXPECT_EQ(lockRecord(*disk, 76), 0);
  EXPECT_EQ(lockRecord(*disk, 78), 0);
  EXPECT_EQ(lockRegion(*disk, 0, false, false), 0) << "record locks lie outside the whole-file lock";
  unlockRegion(*disk, 0, false);
  child.finish();
  EXPECT_EQ(lockRecord(*disk, 77), 0);
  closeDisk(*disk);
}

TEST_F(LockAreaTest, RecordLocksBetweenOpensOfOneProcess) {
  auto a = openDisk(), b = openDisk();
  // Both ends of the id range, where a mistake in turning an id into a file position would show.
  for (std::uint32_t id : {0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(lockRecord(*a, id), 0);
    EXPECT_EQ(lockRecord(*b, id), 1);
    unlockRecord(*a, id);
    EXPECT_EQ(lockRecord(*b, id), 0);
    unlockRecord(*b, id);
  }
  EXPECT_EQ(lockRecord(*a, 0xFFFFFFFFu), 0);
  EXPECT_EQ(lockRegion(*b, 0, false, false), 0) << "the largest id is no whole-file lock";
  closeDisk(*a);
  closeDisk(*b);
}

TEST_F(LockAreaTest, ReaderMovesToTheNextFreeSlot) {
  // Both start at slot 1023, the last one, so the move has to wrap: the second reader finds 1023
  // taken, gets 1 and is left with slot 0, which its next attempt is granted.
  auto first = openDisk(1023), second = openDisk(1023);
  EXPECT_EQ(lockRegion(*first, 0, false, true), 0);
  EXPECT_EQ(lockRegion(*second, 0, false, true), 1);
  EXPECT_EQ(second->readerSlot, 0) << "past the last slot a reader starts again at 0";
  EXPECT_EQ(lockRegion(*second, 0, true, true), 0);
  EXPECT_EQ(second->readerSlot, 0);
  EXPECT_EQ(lockRegion(*first, 0, false, false), 1) << "a writer waits for every reader";
  unlockRegion(*first, 0, true);
  unlockRegion(*second, 0, true);
  EXPECT_EQ(lockRegion(*first, 0, false, false), 0);
  EXPECT_EQ(lockRegion(*second, 0, false, true), 1) << "the whole-file lock covers every slot";
  closeDisk(*first);
  closeDisk(*second);
}

TEST_F(LockAreaTest, WaitingLockIsGrantedWhenTheHolderLetsGo) {
  for (bool slot : {false, true}) {
    SCOPED_TRACE(slot);
    const auto child = wholeFileHolder();
    auto disk = openDisk(5);
    // An attempt without waiting proves that the child holds the lock, so the grant below can only
    // come from the child's end.
    EXPECT_EQ(lockRegion(*disk, 0, false, slot), 1);
    child->letEnd();  // its end releases the lock, while this process waits
    EXPECT_EQ(lockRegion(*disk, 0, true, slot), 0);
    unlockRegion(*disk, 0, slot);
    closeDisk(*disk);
  }
}

TEST_F(LockAreaTest, WaitEndsAtTheWaitLimitWhileTheHolderKeepsTheLock) {
  const auto child = wholeFileHolder();
  // The limit belongs to the process and not to a disk, hence the reset below; 50 ms keep the two
  // waits short.
  setLockWaitLimit(std::chrono::milliseconds(50));
  auto disk = openDisk(5);
  for (bool slot : {false, true}) EXPECT_EQ(lockRegion(*disk, 0, true, slot), 1) << slot;
  setLockWaitLimit(kDefaultLockWaitLimit);
  closeDisk(*disk);
}

TEST_F(LockAreaTest, WithoutHandleEveryLockIsGranted) {
  auto disk = newDiskFile();
  EXPECT_EQ(lockRegion(*disk, 0, true, false), 0);
  EXPECT_EQ(lockRegion(*disk, 9, false, false), 0);
  EXPECT_EQ(lockRecord(*disk, 3), 0);
  unlockRegion(*disk, 0, true);
  unlockRecord(*disk, 3);
}

using LockAreaDeathTest = LockAreaTest;

TEST_F(LockAreaDeathTest, SlotWithRecordPositionIsAnInternalError) {
  auto disk = openDisk();
  // The slot flag goes only with position 0; with position 5 it ends the program, in locking and
  // unlocking alike.
  EXPECT_EXIT((void)lockRegion(*disk, 5, false, true), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2478");
  EXPECT_EXIT(unlockRegion(*disk, 5, true), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2506");
  disk->handle = 999;  // an error other than a conflict
  EXPECT_EXIT((void)lockRegion(*disk, 0, false, false), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2490");
}

}  // namespace
}  // namespace quillet::storage
