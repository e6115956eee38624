#include "storage/os/lock_area.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "storage/internal_error.h"
#include "storage/os/disk_file.h"

namespace quillet::storage {
namespace {

using namespace lock_layout;

std::chrono::milliseconds waitLimit = kDefaultLockWaitLimit;

struct Range {
  std::uint64_t start;
  std::uint64_t length;
};

Range rangeOf(const DiskFile& disk, std::uint32_t position, bool slot) {
  if (position != 0) return {kRecordBase + position, 1};
  if (slot) return {kBase + disk.readerSlot, 1};
  return {kBase, kWholeFileLength};
}

// Pause before attempt `attempt` (1-based) of a waiting lock: a few quick
// retries, then sleeps doubling from 1 ms up to 16 ms.
void pauseBeforeRetry(int attempt) {
  constexpr int kQuickRetries = 4;
  if (attempt <= kQuickRetries) {
    std::this_thread::yield();
    return;
  }
  const int shift = std::min(attempt - kQuickRetries - 1, 4);
  std::this_thread::sleep_for(std::chrono::milliseconds(1 << shift));
}

// Asks the file layer for one range; answers 0 granted, 1 held elsewhere.
int tryLock(DiskFile& disk, const Range& range) {
  const std::uint16_t r = fileSystem().lock(disk.handle, range.start, range.length);
  if (r == dos::kOk || r == dos::kInvalidFunction) return 0;  // no locking: as if granted
  if (r == dos::kLockViolation) return 1;
  internalError(kErrLockFailed);
}

}  // namespace

int lockRegion(DiskFile& disk, std::uint32_t position, bool wait, bool slot) {
  if (disk.handle == kNoHandle) return 0;
  if (slot && position != 0) internalError(kErrSlotPosition);
  const auto deadline = std::chrono::steady_clock::now() + waitLimit;
  for (int attempt = 1;; ++attempt) {
    if (tryLock(disk, rangeOf(disk, position, slot)) == 0) return 0;
    // Past the last slot a reader starts again at slot 0.
    if (slot) disk.readerSlot = static_cast<std::uint16_t>((disk.readerSlot + 1) % kReaderSlotCount);
    if (!wait || std::chrono::steady_clock::now() >= deadline) return 1;
    pauseBeforeRetry(attempt);
  }
}

void setLockWaitLimit(std::chrono::milliseconds limit) { waitLimit = limit; }

void unlockRegion(DiskFile& disk, std::uint32_t position, bool slot) {
  if (disk.handle == kNoHandle) return;
  if (slot && position != 0) internalError(kErrSlotUnlock);
  const Range range = rangeOf(disk, position, slot);
  (void)fileSystem().unlock(disk.handle, range.start, range.length);
}

// The record id is taken to its position in 32 bits; the largest id would
// wrap to position 0, the whole-file lock, so it is locked by its byte
// directly.
int lockRecord(DiskFile& disk, std::uint32_t id) {
  const std::uint32_t position = id + 1;
  if (position != 0) return lockRegion(disk, position, false, false);
  if (disk.handle == kNoHandle) return 0;
  return tryLock(disk, {kRecordBase, 1});
}

void unlockRecord(DiskFile& disk, std::uint32_t id) {
  const std::uint32_t position = id + 1;
  if (position != 0) {
    unlockRegion(disk, position, false);
  } else if (disk.handle != kNoHandle) {
    (void)fileSystem().unlock(disk.handle, kRecordBase, 1);
  }
}

}  // namespace quillet::storage
