#include "storage/commit/operation_locks.h"

#include <algorithm>
#include <vector>

#include "storage/commit/log_state.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"
#include "storage/os/lock_area.h"

namespace quillet::storage {

namespace {

// A file holding the lock: its disk file, which names it, and its log
// state, whose header mark the lock's end clears.
struct Held {
  DiskFile* disk;
  LogState* log;
  bool slot;  // a reader slot rather than the whole-file lock
};

// The files of this process that hold an operation lock now.
std::vector<Held>& held() {
  static std::vector<Held> files;
  return files;
}

bool above(const DiskFile& a, const DiskFile& b) { return a.identity && b.identity && *a.identity > *b.identity; }

bool sameFile(const DiskFile& a, const DiskFile& b) { return a.identity && b.identity && *a.identity == *b.identity; }

void unlockHeld(const Held& h) {
  unlockRegion(*h.disk, 0, h.slot);
  h.log->headerCurrent = false;
}

// Gives up the locks that could close a circle with a wait for `disk`,
// except those of files with changes.
void clearWayTo(const DiskFile& disk) {
  std::erase_if(held(), [&](const Held& h) {
    if ((!above(*h.disk, disk) && !sameFile(*h.disk, disk)) || h.log->modified) return false;
    unlockHeld(h);
    return true;
  });
}

}  // namespace

int takeOperationLock(DiskFile& disk, LogState& log, bool readingOnly) {
  forgetOperationLock(disk);
  const bool slot = readingOnly;
  if (lockRegion(disk, 0, false, slot) != 0) {
    clearWayTo(disk);
    const bool self = std::any_of(held().begin(), held().end(),
                                  [&](const Held& h) { return sameFile(*h.disk, disk); });
    if (self || lockRegion(disk, 0, true, slot) != 0) return dos::kSharingViolation;
  }
  held().push_back(Held{&disk, &log, slot});
  return 0;
}

void giveUpOperationLock(const DiskFile& disk) {
  std::erase_if(held(), [&](const Held& h) {
    if (h.disk != &disk) return false;
    unlockHeld(h);
    return true;
  });
}

void forgetOperationLock(const DiskFile& disk) {
  std::erase_if(held(), [&](const Held& h) { return h.disk == &disk; });
}

void forgetAllOperationLocks() { std::vector<Held>().swap(held()); }

}  // namespace quillet::storage
