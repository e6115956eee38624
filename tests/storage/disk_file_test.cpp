/*
 * Exercises the DiskFile functions against real files in a scratch directory: block transfers with
 * and without a key, resizing, commits, the write-error latch and the checks that end the program.
 * The fixture creates one empty file per test, and the tests set the fields of disk_ directly to
 * reach the state they need. A writeError other than 0 makes later writes do nothing until a test
 * sets it back to 0. The real file length is asked from fileSystem(), past DiskFile.
 */
#include "storage/os/disk_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/internal_error.h"
#include "storage/os/fault_file_system.h"
#include "tests/storage/support/scratch_dir.h"

namespace quillet::storage {
namespace {

using testing::ScratchDir;

class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = newDiskFile();
    ASSERT_EQ(fileSystem().create(path_, open_mode::kReadWrite | open_mode::kDenyNone, disk_->handle), 0);
  }
  void TearDown() override {
    if (disk_->handle != kNoHandle) {
      EXPECT_EQ(fileSystem().close(disk_->handle), 0);
    }
  }
  std::uint64_t length() {
    std::uint64_t n = 0;
    EXPECT_EQ(fileSystem().fileLength(disk_->handle, n), 0);
    return n;
  }

  // Declaration order matters: path_ is built from dir_, so dir_ must be initialised first, and it
  // outlives disk_ when the members are destroyed in reverse.
  ScratchDir dir_;
  std::string path_ = dir_.file("data.ksf");
  std::unique_ptr<DiskFile> disk_;
};

// Byte i is (i * 7 + seed) mod 256, so seed 3 gives 3, 10, 17; the sequence repeats after 256
// bytes.
std::vector<std::uint8_t> pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return v;
}

TEST_F(DiskFileTest, NewDiskFileHasNoHandleAndSlotInRange) {
  auto fresh = newDiskFile();
  EXPECT_EQ(fresh->handle, kNoHandle);
  EXPECT_EQ(fresh->writeError, 0);
  EXPECT_FALSE(fresh->keyBlock);
  EXPECT_LT(fresh->readerSlot, 1024);
  std::uint8_t byte = 0;
  EXPECT_EQ(rawTransfer(*fresh, 0, true, 1, &byte), 0u);
  EXPECT_EQ(rawTransfer(*disk_, 0, true, 0, &byte), 0u);
}

TEST_F(DiskFileTest, BlocksRoundTripPlainAndEnciphered) {
  for (bool enciphered : {false, true}) {
    SCOPED_TRACE(enciphered);
    if (enciphered) disk_->keyBlock = std::make_unique<KeyBlock>(deriveKeyBlock("secret"));
    const auto data = pattern(512, enciphered);
    auto caller = data;
    writeBlocks(*disk_, 768, 512, caller.data());
    EXPECT_EQ(caller, data) << "writeBlocks must leave the caller's buffer as it was";
    std::vector<std::uint8_t> back(512);
    readExact(*disk_, 768, 512, back.data());
    EXPECT_EQ(back, data);
    std::vector<std::uint8_t> raw(512);
    // rawTransfer does not decipher, so this shows the bytes as stored: equal to data without a
    // key block, different with one.
    EXPECT_EQ(rawTransfer(*disk_, 768, false, 512, raw.data()), 512u);
    EXPECT_EQ(raw == data, !enciphered);
  }
}

TEST_F(DiskFileTest, ShortReadIsNotDeciphered) {
  disk_->keyBlock = std::make_unique<KeyBlock>(deriveKeyBlock("pw"));
  auto data = pattern(64, 3);
  writeBlocks(*disk_, 0, 64, data.data());
  std::vector<std::uint8_t> back(128, 0);
  // Just 64 of the 128 bytes exist. The short count is returned and the buffer keeps the bytes as
  // stored, so a caller must check the count before using the data.
  EXPECT_EQ(readBlocks(*disk_, 0, 128, back.data()), 64u);
  EXPECT_NE(std::vector<std::uint8_t>(back.begin(), back.begin() + 64), data);
}

TEST_F(DiskFileTest, SetFileSizeGrowsCutsAndKeeps) {
  for (std::uint32_t size : {1280u, 1280u, 300u, 0u, 4096u}) {
    setFileSize(*disk_, size);
    EXPECT_EQ(length(), size);
  }
}

TEST_F(DiskFileTest, FailedWriteLatchesAndSkipsLaterWrites) {
  DosHandle readOnly = kNoHandle;
  ASSERT_EQ(fileSystem().open(path_, open_mode::kReadOnly | open_mode::kDenyNone, readOnly), 0);
  // Puts the read-only handle into disk_ so that the write is refused, while the writable one
  // waits in readOnly. Swapping back must come before the close, or TearDown would be left with a
  // closed handle.
  std::swap(readOnly, disk_->handle);
  auto data = pattern(256, 1);
  writeBlocks(*disk_, 0, 256, data.data());
  EXPECT_EQ(disk_->writeError, dos::kAccessDenied);
  EXPECT_FALSE(disk_->diskFull) << "refused, not short";
  std::swap(readOnly, disk_->handle);
  EXPECT_EQ(fileSystem().close(readOnly), 0);

  // The handle is writable again, so the transfer of 0 bytes below can come from the latch alone.
  disk_->writeError = dos::kDiskFull;
  EXPECT_EQ(rawTransfer(*disk_, 0, true, 256, data.data()), 0u);
  EXPECT_EQ(disk_->writeError, dos::kDiskFull) << "the first failure's code stays";
  EXPECT_EQ(length(), 0u);
  disk_->writeError = 0;
  EXPECT_EQ(rawTransfer(*disk_, 0, true, 256, data.data()), 256u);
}

// Positions come from the file itself (log entries, region tables); none may
// put bytes into the lock area, also when position + count wraps in 32 bits.
TEST_F(DiskFileTest, WritesReachingTheLockAreaFailLikeAFullDisk) {
  auto data = pattern(512, 3);
  // The first range crosses 0x80000000 and ends at 0x80000100; the second starts there; the third
  // ends at 0x100000100, which 32-bit arithmetic would turn into 0x100, far below the lock area.
  const struct {
    std::uint32_t position, count;
  } cases[] = {{0x7FFFFF00u, 512}, {0x80000000u, 256}, {0xFFFFFF00u, 512}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    disk_->writeError = 0;
    writeBlocks(*disk_, c.position, c.count, data.data());
    EXPECT_EQ(disk_->writeError, dos::kAccessDenied);
    EXPECT_TRUE(disk_->diskFull);
    EXPECT_EQ(length(), 0u);
  }
}

TEST_F(DiskFileTest, CommitToDiskKeepsTheHandleUsable) {
  auto data = pattern(256, 9);
  writeBlocks(*disk_, 0, 256, data.data());
  commitToDisk(*disk_);
  std::vector<std::uint8_t> back(256);
  readExact(*disk_, 0, 256, back.data());
  EXPECT_EQ(back, data);
}

TEST_F(DiskFileTest, FailedCommitLatchesLikeAFailedWrite) {
  struct FailingCommit final : ForwardingFileSystem {
    using ForwardingFileSystem::ForwardingFileSystem;
    std::uint16_t commit(DosHandle) override { return dos::kGeneralFailure; }
  } failing(fileSystem());
  DosFileSystem* before = setFileSystem(&failing);
  commitToDisk(*disk_);
  // The layer is a local object, so it has to be uninstalled before the test returns.
  setFileSystem(before);
  EXPECT_EQ(disk_->writeError, dos::kGeneralFailure);
  auto data = pattern(256, 2);
  writeBlocks(*disk_, 0, 256, data.data());
  EXPECT_EQ(length(), 0u) << "nothing is written behind a failed commit";
}

using DiskFileDeathTest = DiskFileTest;

// EXPECT_EXIT runs its statement in a child process, so the test goes on after each exit. Counts
// of 100 and 65 are refused, while 64 gets as far as the read; readExact fails because the file is
// empty.
TEST_F(DiskFileDeathTest, ConsistencyChecksEndTheProgram) {
  std::vector<std::uint8_t> buffer(256);
  EXPECT_EXIT(readBlocks(*disk_, 0, 100, buffer.data()), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2559");
  EXPECT_EXIT(writeBlocks(*disk_, 0, 65, buffer.data()), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2569");
  EXPECT_EXIT(readExact(*disk_, 0, 256, buffer.data()), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2179");
  disk_->handle = 999;  // no such handle: the read fails
  EXPECT_EXIT(readBlocks(*disk_, 0, 64, buffer.data()), ::testing::ExitedWithCode(kFatalExitStatus),
              "Read Fault : disk read failure");
  EXPECT_EXIT(commitToDisk(*disk_), ::testing::ExitedWithCode(kFatalExitStatus),
              "Internal error : ksfbt line 2461");
  disk_->handle = kNoHandle;
}

}  // namespace
}  // namespace quillet::storage
