#include "storage/os/operation_locks.h"

#include <algorithm>
#include <vector>

#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"
#include "storage/os/lock_area.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

struct Held {
  StorageFile* file;
  bool slot;  // a reader slot rather than the whole-file lock
};

// The files of this process that hold an operation lock now.
std::vector<Held>& held() {
  static std::vector<Held> files;
  return files;
}

bool above(const StorageFile& a, const StorageFile& b) {
  return a.disk->identity && b.disk->identity && *a.disk->identity > *b.disk->identity;
}

bool sameFile(const StorageFile& a, const StorageFile& b) {
  return a.disk->identity && b.disk->identity && *a.disk->identity == *b.disk->identity;
}

void unlockHeld(const Held& h) {
  unlockRegion(*h.file->disk, 0, h.slot);
  h.file->log.headerCurrent = false;
}

// Gives up the locks that could close a circle with a wait for `file`,
// except those of files with changes.
void clearWayTo(StorageFile& file) {
  std::erase_if(held(), [&](const Held& h) {
    if ((!above(*h.file, file) && !sameFile(*h.file, file)) || h.file->log.modified) return false;
    unlockHeld(h);
    return true;
  });
}

}  // namespace

int takeOperationLock(StorageFile& file) {
  forgetOperationLock(file);
  const bool slot = file.mode.readingOnly;
  if (lockRegion(*file.disk, 0, false, slot) != 0) {
    clearWayTo(file);
    const bool self = std::any_of(held().begin(), held().end(),
                                  [&](const Held& h) { return sameFile(*h.file, file); });
    if (self || lockRegion(*file.disk, 0, true, slot) != 0) return dos::kSharingViolation;
  }
  held().push_back(Held{&file, slot});
  return 0;
}

void giveUpOperationLock(StorageFile& file) {
  std::erase_if(held(), [&](const Held& h) {
    if (h.file != &file) return false;
    unlockHeld(h);
    return true;
  });
}

void forgetOperationLock(StorageFile& file) {
  std::erase_if(held(), [&](const Held& h) { return h.file == &file; });
}

void forgetAllOperationLocks() { std::vector<Held>().swap(held()); }

}  // namespace quillet::storage
