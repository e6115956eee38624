#include "storage/os/disk_full.h"

#include "storage/commit/transaction.h"
#include "storage/os/disk_file.h"
#include "storage/os/dos_codes.h"
#include "storage/storage_file.h"

namespace quillet::storage {

bool stoppedAtFullDisk(const StorageFile& file) { return file.disk && file.disk->diskFull; }

bool stoppedAtFullDisk(const TransactionList& list) { return list.controlDiskFull; }

std::string_view diskFullNote(int code, bool stoppedAtFullDisk) {
  return code == dos::kAccessDenied && stoppedAtFullDisk ? ": disk full" : "";
}

}  // namespace quillet::storage
