#include "storage/tree/header_sync.h"

#include "storage/internal_error.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"
#include "storage/storage_file.h"

namespace quillet::storage {

namespace {

constexpr int kErrLockWait = 2491;    // a lock not granted within the wait limit
constexpr int kErrNoHeaderSync = 2492;  // a tree read before any file was set up

HeaderSync installed = nullptr;

}  // namespace

void installHeaderSync(HeaderSync sync) { installed = sync; }

int syncTreeHeader(StorageFile& file) {
  if (installed == nullptr) internalError(kErrNoHeaderSync);
  return installed(file);
}

void requireHeader(StorageFile& file, int invalidCode) {
  const int result = syncTreeHeader(file);
  if (result == dos::kSharingViolation) internalError(kErrLockWait);
  // A header that no longer reads as one (the file was cut or overwritten
  // behind the program) is damage of the file.
  if (result != 0) fileDamaged(*file.disk, invalidCode);
}

}  // namespace quillet::storage
